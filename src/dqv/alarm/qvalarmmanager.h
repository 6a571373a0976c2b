#pragma once

#include <map>

#include "dqv/alarm/alarmlevel.h"
#include "dqv/alarm/useralarmtype.h"
#include "dqv/core/constants.h"

namespace dqv {

/// Gives each alarm type a level. A system type's key is its name in section [AlarmFilter] of the settings, and a user
/// type's key comes from `CreateUserAlarmType`. Starts with nothing but the default level. Belongs to one thread.
class DQV_API CQvAlarmManager {
 public:
  /// The folder must end in a separator, and no failure is reported. Reading adds and updates; a type that the files
  /// give no level gets the default one. Writing leaves out the types whose level is gone.
  void ReadFile(const CString& folder);
  void WriteFile(const CString& folder) const;

  /// The level of the sub-type when that is known, and otherwise of the type. Null when neither is known or the level
  /// is gone.
  SQvAlarmLevel* GetAlarmLevel(const CString& type, const CString& sub) const;
  /// 0 unless the new level exists and the type has a level that still does.
  int SetAlarmLevel(const CString& type, const CString& levelId);

  /// The first two are sorted, and the third is in the order of adding.
  void GetAlarmTypeAll(std::vector<CString>& types) const;
  void GetAlarmTypeSystem(std::vector<CString>& types) const;
  void GetAlarmTypeUser(std::vector<CString>& types) const { types = userTypes_.GetKeys(); }

  /// 0 when that user type exists.
  int UserAlarmAdd(const CString& key, const CString& name);
  /// Both answer 1 even for an unknown key.
  int UserAlarmDelete(const CString& key);
  int UserAlarmSetName(const CString& key, const CString& name);
  /// Empty for what is no user type.
  CString UserAlarmGetName(const CString& key) const { return userTypes_.GetName(key); }
  CString UserAlarmGetName(const char* type, const char* sub) const;
  int UserAlarmGetCount() const { return userTypes_.GetDataCount(); }
  int UserAlarmGetData(int index, CString& key, CString& name) const { return userTypes_.GetData(index, key, name); }

  static CString CreateUserAlarmType(const CString& type, const CString& sub) { return type + '*' + sub; }
  /// Splits at the first '*'. 0, with both outputs unchanged, when there is none.
  static int GetAlarmTypeAndSub(const CString& key, CString& type, CString& sub);

  int AddAlarmLevel(const SQvAlarmLevel& level) { return levels_.AddData(level); }
  /// The types that have this level keep its id.
  int DeleteAlarmLevel(const CString& sId) { return levels_.DeleteData(sId); }
  SQvAlarmLevel* GetAlarmLevelData(const CString& sId) { return levels_.GetData(sId); }
  SQvAlarmLevel* GetDefaultLevel() { return GetAlarmLevelData(g_strDefaultAlarmLevelId); }
  void GetAlarmLevel(std::vector<CString>& sIds) const { sIds = levels_.GetKeys(); }

 private:
  void Init();
  /// A type that is known keeps its level.
  void AddType(const CString& type, const CString& levelId) { levelOfType_.emplace(type, levelId); }
  void ReadLevelsOfTypes(const CString& path);

  CQvAlarmLevel levels_;
  std::map<CString, CString> levelOfType_;
  CUserAlarmType userTypes_;
};

}  // namespace dqv
