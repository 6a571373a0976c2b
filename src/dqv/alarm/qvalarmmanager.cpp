/*
 * Maps each alarm type to a level id and resolves that id in the level table at every request, so
 * a deleted level shows up as null. Types come from the settings and from the user type file, and
 * both start with the default level. The saved assignments are applied last, because
 * `SetAlarmLevel` refuses types and levels it does not know. User types live in two places, the
 * name table and the map, which adding and deleting keep in step.
 */
#include "dqv/alarm/qvalarmmanager.h"

#include "dqv/alarm/internal/alarmsettings.h"
#include "dqv/alarm/internal/recordtext.h"
#include "dqv/platform/base/internal/escape.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

constexpr const char* kUserTypesFile = "UserAlarm.dat";
constexpr const char* kLevelsOfTypesFile = "AlarmLevelType.dat";

/// The position of "Dvr_userDefine" in `g_strAlarmTypeNames`.
constexpr int kUserDefinedType = 1;

}  // namespace

// `AddType` leaves known types alone, so reading again does not reset their levels.
void CQvAlarmManager::Init() {
  for (const CString& type : WatchedAlarmTypes()) AddType(type, g_strDefaultAlarmLevelId);
}

void CQvAlarmManager::ReadFile(const CString& folder) {
  Init();
  levels_.ReadFile(folder);
  userTypes_.ReadFile(folder + kUserTypesFile);
  // Has to precede the assignments, or those for user types would be refused.
  for (const SBaseDataInfo& type : userTypes_) AddType(type.sId, g_strDefaultAlarmLevelId);
  ReadLevelsOfTypes(folder + kLevelsOfTypesFile);
  // The assignments name the levels and types of the other two files. While one of those could not be read, a save of
  // the assignments would drop those that name what it holds.
  for (const CString& source : {folder + kAlarmLevelFile, folder + kUserTypesFile}) {
    if (const int error = UnreadFileError(source); error != 0) NoteUnreadFile(folder + kLevelsOfTypesFile, error);
  }
}

void CQvAlarmManager::ReadLevelsOfTypes(const CString& path) {
  const std::optional<std::string> text = ReadWholeFile(path);
  NoteReadResult(path, text ? 0 : errno, true);
  if (!text) return;

  std::vector<std::string_view> records = RecordsOf(*text);
  records.pop_back();  // What follows the last ';' is unfinished.
  CString type;        // A record that names none goes on with the one before.
  for (const std::string_view record : records) {
    // Splitting comes before unescaping, so that an escaped separator inside a field does not cut
    // it.
    const std::vector<std::string_view> fields = Split(record, ',');
    // The last field is the level and the one before it the type. "A,L1;L2;" therefore sets A to
    // L1 and then to L2, provided both levels exist.
    if (fields.size() > 1) type = UnescapeField(fields[fields.size() - 2]);
    // The result is ignored: an assignment with an unknown type or level is dropped, and the type
    // keeps what it had.
    SetAlarmLevel(type, UnescapeField(fields.back()));
  }
}

void CQvAlarmManager::WriteFile(const CString& folder) const {
  levels_.WriteFile(folder);
  userTypes_.WriteFile(folder + kUserTypesFile);
  CString text;
  for (const auto& [type, levelId] : levelOfType_) {
    // A type left out here gets the default level when a new manager reads the files.
    if (levels_.Find(levelId) != nullptr)
      text += Formatted("%s,%s;", EscapeRecordField(type), EscapeRecordField(levelId));
  }
  TraceFailedSave(folder + kLevelsOfTypesFile, SaveFile(folder + kLevelsOfTypesFile, text));
}

// For type T and sub S the key "T*S" is tried first, then "T". The fallback is only for an unknown
// key: when "T*S" is known but its level is gone, the result is null and not the level of T.
SQvAlarmLevel* CQvAlarmManager::GetAlarmLevel(const CString& type, const CString& sub) const {
  auto found = sub.IsEmpty() ? levelOfType_.end() : levelOfType_.find(CreateUserAlarmType(type, sub));
  if (found == levelOfType_.end()) found = levelOfType_.find(type);
  return found == levelOfType_.end() ? nullptr : levels_.Find(found->second);
}

int CQvAlarmManager::SetAlarmLevel(const CString& type, const CString& levelId) {
  // The empty sub restricts the lookup to the type itself. Passing it proves that the key is in
  // the map, so the assignment below replaces an entry and cannot add one.
  if (GetAlarmLevelData(levelId) == nullptr || GetAlarmLevel(type, "") == nullptr) return 0;
  levelOfType_[type] = levelId;
  return 1;
}

void CQvAlarmManager::GetAlarmTypeAll(std::vector<CString>& types) const {
  types.clear();
  for (const auto& entry : levelOfType_) types.push_back(entry.first);
}

void CQvAlarmManager::GetAlarmTypeSystem(std::vector<CString>& types) const {
  GetAlarmTypeAll(types);
  // A type counts as a user type when the name table has a non-empty name for it.
  std::erase_if(types, [this](const CString& type) { return !UserAlarmGetName(type).IsEmpty(); });
}

int CQvAlarmManager::UserAlarmAdd(const CString& key, const CString& name) {
  if (!UserAlarmGetName(key).IsEmpty()) return 0;
  userTypes_.AddName(key, name);
  AddType(key, g_strDefaultAlarmLevelId);
  return 1;
}

int CQvAlarmManager::UserAlarmDelete(const CString& key) {
  // Without this check, the key of a system type would lose its entry in the map.
  if (!UserAlarmGetName(key).IsEmpty()) {
    userTypes_.DeleteName(key);
    levelOfType_.erase(key);
  }
  return 1;
}

int CQvAlarmManager::UserAlarmSetName(const CString& key, const CString& name) {
  userTypes_.SetName(key, name);
  return 1;
}

CString CQvAlarmManager::UserAlarmGetName(const char* type, const char* sub) const {
  if (g_strAlarmTypeNames[kUserDefinedType] != type || CString(sub).IsEmpty()) return {};
  return UserAlarmGetName(CreateUserAlarmType(type, sub));
}

// "A*B*C" gives type "A" and sub "B*C", which `CreateUserAlarmType` joins to the same key again.
int CQvAlarmManager::GetAlarmTypeAndSub(const CString& key, CString& type, CString& sub) {
  const int separator = key.Find('*');
  if (separator < 0) return 0;
  CString rest = key.Mid(separator + 1);  // The key may be one of the outputs.
  type = key.Left(separator);
  sub = std::move(rest);
  return 1;
}

}  // namespace dqv
