#include "dqv/alarm/internal/rulefile.h"

#include "dqv/core/internal/json.h"

namespace dqv {
namespace {

std::vector<STimeSegment> ReadDay(const Json::Value& segments) {
  std::vector<STimeSegment> day;
  if (!segments.isArray()) return day;
  for (const Json::Value& segment : segments) {
    const auto number = [&](const char* name) { return JsonInt(JsonMember(segment, name)); };
    day.push_back({number("start_sec"), number("end_sec"), number("type")});
  }
  return day;
}

SChannelTime ReadPlan(const Json::Value& value) {
  SChannelTime plan;
  for (const Json::Value& channel : JsonArray(value, "channels")) plan.channels.push_back(JsonInt(channel));
  for (const Json::Value& day : JsonArray(value, "week_plan")) plan.week_plan.push_back(ReadDay(day));
  return plan;
}

CAlarmManagerSubItem ReadRule(const Json::Value& value) {
  CAlarmManagerSubItem rule;
  rule.SetId(JsonText(JsonMember(value, "id")));
  rule.SetName(JsonText(JsonMember(value, "name")));
  rule.level = JsonText(JsonMember(value, "level"));
  rule.alarm = JsonText(JsonMember(value, "alarm"));
  for (const Json::Value& id : JsonArray(value, "ids")) rule.ids.insert(JsonText(id));
  for (const Json::Value& plan : JsonArray(value, "timech")) rule.timech.push_back(ReadPlan(plan));
  return rule;
}

/// Whether an array may end before its last null elements. A day that is not there finds no segment, as an empty one
/// does, but an empty plan applies to every channel at every time: a rule that lost one would match fewer alarms.
enum class NullTail { Dropped, Kept };

/// Null for an empty list, and for one whose elements are all null and may be dropped.
template <class List, class Convert>
Json::Value ArrayOf(const List& list, const Convert& convert, NullTail tail = NullTail::Dropped) {
  Json::Value array;
  Json::ArrayIndex index = 0;
  for (const auto& entry : list) {
    Json::Value element = convert(entry);
    if (!element.isNull() || tail == NullTail::Kept) array[index] = std::move(element);
    ++index;
  }
  return array;
}

Json::Value SegmentValue(const STimeSegment& segment) {
  Json::Value value;
  value["start_sec"] = segment.start_sec;
  value["end_sec"] = segment.end_sec;
  value["type"] = segment.type;
  return value;
}

Json::Value PlanValue(const SChannelTime& plan) {
  Json::Value value;
  for (const int channel : plan.channels) value["channels"].append(channel);
  Json::Value week = ArrayOf(plan.week_plan, [](const auto& day) { return ArrayOf(day, SegmentValue); });
  if (!week.isNull()) value["week_plan"] = std::move(week);
  return value;
}

Json::Value RuleValue(const CAlarmManagerSubItem& rule) {
  Json::Value value;
  value["id"] = JsonFrom(rule.GetId());
  value["name"] = JsonFrom(rule.GetName());
  value["level"] = JsonFrom(rule.level);
  value["alarm"] = JsonFrom(rule.alarm);
  value["ids"] = ArrayOf(rule.ids, JsonFrom);
  value["timech"] = ArrayOf(rule.timech, PlanValue, NullTail::Kept);
  return value;
}

}  // namespace

std::optional<std::vector<CAlarmManagerSubItem>> ParseRules(std::string_view text) {
  const std::optional<Json::Value> root = ParseAnsiJson(text);
  if (!root || !(root->isArray() || root->isNull())) return std::nullopt;
  std::vector<CAlarmManagerSubItem> rules;
  for (const Json::Value& value : *root) {
    if (value.isObject()) rules.push_back(ReadRule(value));
  }
  return rules;
}

CString FormatRules(const CFDataManager<CAlarmManagerSubItem>& rules) {
  Json::Value root;
  for (int index = 0; index < rules.GetCount(); ++index) root.append(RuleValue(*rules.GetDataByIndex(index)));
  return ToCompactJson(root);
}

}  // namespace dqv
