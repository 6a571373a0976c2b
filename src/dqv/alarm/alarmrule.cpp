/*
 * Tests whether a rule fits an alarm: the id must pass the id filter and, when plans are used, at
 * least one plan must hold for the channel and time. An empty filter lets everything through, so
 * clearing one widens the rule.
 */
#include "dqv/alarm/alarmrule.h"

#include <algorithm>

#include "dqv/alarm/internal/alarmsettings.h"

namespace dqv {
namespace {

bool IsActive(const STimeSegment& segment) { return segment.type == STimeSegment::kActive; }

bool AppliesTo(const SChannelTime& plan, int channel) {
  return plan.channels.empty() || std::ranges::find(plan.channels, channel) != plan.channels.end();
}

// The day is checked before it serves as an index, so a day outside the plan is not covered. For
// an active segment from 100 to 200 on day 2, second 200 is covered and 201 is not.
bool Covers(const SChannelTime::WeekPlan& week, int day, int second) {
  return day >= 1 && day <= std::ssize(week) && std::ranges::any_of(week[day - 1], [&](const STimeSegment& segment) {
           return IsActive(segment) && segment.start_sec <= second && second <= segment.end_sec;
         });
}

}  // namespace

void CAlarmManagerSubItem::SetIds(const std::vector<CString>* list) {
  ids.clear();
  if (list != nullptr) ids.insert(list->begin(), list->end());
}

void CAlarmManagerSubItem::GetIds(std::vector<CString>* list) const {
  if (list != nullptr) list->assign(ids.begin(), ids.end());
}

bool CAlarmManagerSubItem::IsMatch(const CString& id, int day, int secondOfDay, int channel) const {
  return IsMatch(id, day, secondOfDay, channel, ReadChannelTimeMode() == ChannelTimeMode::Plans);
}

bool CAlarmManagerSubItem::IsMatch(const CString& id, int day, int secondOfDay, int channel, bool usePlans) const {
  return (ids.empty() || ids.contains(id)) && (!usePlans || IsInChannelTime(day, secondOfDay, channel));
}

bool CAlarmManagerSubItem::IsInChannelTime(int day, int secondOfDay, int channel) const {
  // A plan for channel 3 without active segments holds for channel 3 at any time. Channel 4 then
  // needs another plan that applies to it.
  return timech.empty() || std::ranges::any_of(timech, [&](const SChannelTime& plan) {
           return AppliesTo(plan, channel) &&
                  (!HasActiveSegment(plan.week_plan) || Covers(plan.week_plan, day, secondOfDay));
         });
}

bool CAlarmManagerSubItem::HasActiveSegment(const SChannelTime::WeekPlan& week) {
  return std::ranges::any_of(week, [](const auto& day) { return std::ranges::any_of(day, IsActive); });
}

// Erasing the end iterator is undefined, hence the check.
void CAlarmManagerType::DeleteSubId(const CString& id) {
  const auto found = std::ranges::find(subIds, id);
  if (found != subIds.end()) subIds.erase(found);
}

}  // namespace dqv
