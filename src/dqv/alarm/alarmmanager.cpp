/*
 * Decides which level an alarm gets by walking the rules attached to its type, and loads, saves
 * and edits those rules. A type holds only rule ids. The rules themselves sit in `rules_`, and
 * `rulePositions_` maps each id to its index there, so adding and deleting must change both
 * together. Rules from `Read` and from the public `AddAlarmSub` pass through one private overload,
 * which attaches them to their type. That type must already exist, so types have to be added
 * before `Read`.
 */
#include "dqv/alarm/alarmmanager.h"

#include <cerrno>

#include "dqv/alarm/internal/alarmsettings.h"
#include "dqv/alarm/internal/rulefile.h"
#include "dqv/core/fstring.h"
#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/save.h"

namespace dqv {
namespace {

constexpr const char* kFileName = "alarmManager.dat";
constexpr int kRandomIdLength = 8;

}  // namespace

CAlarmManager* CAlarmManager::GetData() {
  static CAlarmManager instance;
  return &instance;
}

// The filter is read once, here, so the first call of `GetData` has to come after the settings are
// in place. Later types come in only through `AddAlarm`.
CAlarmManager::CAlarmManager() {
  for (const CString& type : WatchedAlarmTypes()) AddAlarm(type, type);
}

void CAlarmManager::Read(const CString& folder) {
  // Levels come first, so they are loaded even when reading the rules throws.
  levels_.ReadFile(folder);

  const CString path = folder + kFileName;
  const std::optional<std::string> text = ReadWholeFile(path);
  // Taken at once, since the calls below may overwrite errno.
  const int readError = text ? 0 : errno;
  NoteReadResult(path, readError, false);  // Stands if parsing throws.
  // A missing file or folder counts as having no rules, not as a failure.
  if (readError == ENOENT || readError == ENOTDIR) return;
  if (!text) throw CFileException(readError, path);
  const auto rules = ParseRules(*text);
  if (!rules) return;
  NoteLoadResult(path, true);

  std::vector<CString> ids;
  for (const CAlarmManagerSubItem& rule : *rules) {
    rule.GetIds(&ids);
    // Rules are attached in file order, so when two of one type match, `IsDone` picks the later
    // one in the file.
    AddAlarmSub(rule.alarm, rule.GetId(), rule.GetName(), rule.level, &ids, rule.timech);
  }
}

void CAlarmManager::Write(const CString& folder) const {
  levels_.WriteFile(folder);
  CFString::WriteFile(folder + kFileName, FormatRules(rules_));
}

SAlarmLevel* CAlarmManager::IsDone(const CString& alarmType, const CString& id, int day, int secondOfDay, int channel) {
  const CAlarmManagerType* type = types_.GetData(alarmType);
  if (lock_ != 0 || type == nullptr) return nullptr;
  // Read once, so that the whole search uses one mode and no rule has to look up the setting
  // again.
  const bool usePlans = ReadChannelTimeMode() == ChannelTimeMode::Plans;
  // The first match from the back ends the search. With A attached before B and both matching, B
  // decides; if B's level is gone the result is null, and A is not tried.
  for (auto ruleId = type->subIds.rbegin(); ruleId != type->subIds.rend(); ++ruleId) {
    const CAlarmManagerSubItem* rule = FindRule(*ruleId);
    if (rule != nullptr && rule->IsMatch(id, day, secondOfDay, channel, usePlans))
      return GetAlarmLevelData(rule->level);
  }
  return nullptr;
}

void CAlarmManager::AddAlarm(const CString& id, const CString& name) {
  types_.Create(id, name);
  // This rule is stored but not entered in the type's `subIds`, so `IsDone` cannot see it. `Read`
  // attaches it through `AddAlarmSub`.
  if (ReadChannelTimeMode() == ChannelTimeMode::RulePerType) FindOrCreateRule(id, name).SetAlarm(id);
}

int CAlarmManager::GetAlarmIds(std::vector<CString>* ids) const {
  if (ids != nullptr) *ids = types_.GetIds();
  return 1;
}

// `FindRule` hands the -1 on to `GetDataByIndex`, and its callers take null as an unknown id.
int CAlarmManager::PositionOfRule(const CString& id) const {
  const auto found = rulePositions_.find(id);
  return found == rulePositions_.end() ? -1 : found->second;
}

CAlarmManagerSubItem& CAlarmManager::FindOrCreateRule(const CString& id, const CString& name) {
  // The count before `Create` is the index of the new rule: with three rules stored, the next gets
  // 3. For a known id `emplace` changes nothing, so no second rule is made and the name is
  // ignored.
  if (rulePositions_.emplace(id, rules_.GetCount()).second) rules_.Create(id, name);
  return *FindRule(id);
}

CString CAlarmManager::AddAlarmSub(const CString& alarm, const CString& name, const CString& level,
                                   const std::vector<CString>* ids, const std::vector<SChannelTime>& timeCh) {
  return AddAlarmSub(alarm, alarm + '_' + CFString::CreateGuid(kRandomIdLength), name, level, ids, timeCh);
}

CString CAlarmManager::AddAlarmSub(const CString& alarm, const CString& id, const CString& name, const CString& level,
                                   const std::vector<CString>* ids, const std::vector<SChannelTime>& timeCh) {
  CAlarmManagerType* type = types_.GetData(alarm);
  if (type == nullptr) return {};
  type->AddSubId(id);
  CAlarmManagerSubItem& rule = FindOrCreateRule(id, name);
  rule.SetLevel(level);
  rule.SetAlarm(alarm);
  rule.SetIds(ids);
  rule.SetTimeCh(timeCh);
  return id;
}

void CAlarmManager::DeleteAlarmSub(const CString& id) {
  const int position = PositionOfRule(id);
  if (position < 0) return;
  // The type is found through the rule, so this has to come before the rule is deleted.
  if (CAlarmManagerType* type = types_.GetData(FindRule(id)->alarm)) type->DeleteSubId(id);
  rules_.Delete(id);
  rulePositions_.erase(id);
  // Rules behind the deleted one move down by one index: after deleting 1 out of 0 to 3, the
  // former 2 and 3 become 1 and 2.
  for (auto& other : rulePositions_) {
    if (other.second > position) --other.second;
  }
}

void CAlarmManager::GetAlarmSub(std::vector<CString>* ids) const {
  if (ids == nullptr) return;
  *ids = rules_.GetIds();
  std::erase_if(*ids, [this](const CString& id) { return IsAlarmMain(id); });
}

CString CAlarmManager::GetAlarmSubName(const CString& id) const {
  const CAlarmManagerSubItem* rule = FindRule(id);
  return rule != nullptr ? rule->GetName() : CString();
}

CString CAlarmManager::GetAlarmSubAlarmMain(const CString& id) const {
  const CAlarmManagerSubItem* rule = FindRule(id);
  return rule != nullptr ? rule->GetAlarm() : CString();
}

// Both filters are replaced, not merged. A null or empty id list makes the rule match every id,
// and an empty `timeCh` every channel and time.
void CAlarmManager::SetAlarmSubIds(const CString& id, const std::vector<CString>* ids,
                                   const std::vector<SChannelTime>& timeCh) {
  if (CAlarmManagerSubItem* rule = FindRule(id)) {
    rule->SetIds(ids);
    rule->SetTimeCh(timeCh);
  }
}

int CAlarmManager::GetAlarmSubIds(const CString& id, std::vector<CString>* ids) const {
  const CAlarmManagerSubItem* rule = FindRule(id);
  if (rule != nullptr) rule->GetIds(ids);
  return rule != nullptr;
}

std::vector<SChannelTime> CAlarmManager::GetAlarmTimeCh(const CString& id) const {
  const CAlarmManagerSubItem* rule = FindRule(id);
  return rule != nullptr ? rule->GetTimeCh() : std::vector<SChannelTime>();
}

// The level id is not checked. A rule with an unknown level still matches in `IsDone`, which then
// gives null.
void CAlarmManager::SetAlarmLevel(const CString& id, const CString& levelId) {
  if (CAlarmManagerSubItem* rule = FindRule(id)) rule->SetLevel(levelId);
}

CString CAlarmManager::GetAlarmLevel(const CString& id) const {
  const CAlarmManagerSubItem* rule = FindRule(id);
  return rule != nullptr ? rule->GetLevel() : CString();
}

}  // namespace dqv
