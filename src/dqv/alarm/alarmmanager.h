#pragma once

#include <unordered_map>

#include "dqv/alarm/alarmlevel.h"
#include "dqv/alarm/alarmrule.h"

namespace dqv {

/// The watched alarm types, the rules attached to each, and the levels that rules select. Belongs to one thread, and a
/// copy shares nothing with it. An unknown id changes nothing and gives the empty text, an empty list, 0 or null.
class DQV_API CAlarmManager {
 public:
  /// The one instance of the process, built on first use.
  static CAlarmManager* GetData();

  /// Starts with the types that section [AlarmFilter] of the settings switches on.
  CAlarmManager();

  /// The folder must end in a separator. Reading adds to what is there, and drops the rules of unknown types. Both
  /// throw `CFileException` when alarmManager.dat cannot be read or written; one that cannot be parsed gives no rule,
  /// and is set aside by the next `Write`.
  void Read(const CString& folder);
  void Write(const CString& folder) const;

  /// The level of the matching rule that was attached last. Null when none matches, when that level does not exist,
  /// and while the manager is locked.
  SAlarmLevel* IsDone(const CString& alarmType, const CString& id, int day, int secondOfDay, int channel);
  void SetLock(int lock) { lock_ = lock; }

  /// With [Alarm] AlarmChannelTime=0 the type also gets a rule of the same id, which takes effect once it has been
  /// written and read.
  void AddAlarm(const CString& id, const CString& name);
  /// Always 1.
  int GetAlarmIds(std::vector<CString>* ids) const;
  int IsAlarmMain(const CString& id) const { return types_.GetData(id) != nullptr; }

  /// Attaches a new rule to the type `alarm` and returns its id.
  CString AddAlarmSub(const CString& alarm, const CString& name, const CString& level, const std::vector<CString>* ids,
                      const std::vector<SChannelTime>& timeCh);
  void DeleteAlarmSub(const CString& id);
  /// The ids of the rules, apart from those that share the id of a type.
  void GetAlarmSub(std::vector<CString>* ids) const;

  CString GetAlarmSubName(const CString& id) const;
  CString GetAlarmSubAlarmMain(const CString& id) const;
  void SetAlarmSubIds(const CString& id, const std::vector<CString>* ids, const std::vector<SChannelTime>& timeCh);
  /// The list is unchanged when the result is 0.
  int GetAlarmSubIds(const CString& id, std::vector<CString>* ids) const;
  std::vector<SChannelTime> GetAlarmTimeCh(const CString& id) const;
  void SetAlarmLevel(const CString& id, const CString& levelId);
  CString GetAlarmLevel(const CString& id) const;

  static void InitData(SAlarmLevel& level) { level.ResetReaction(); }
  int AddAlarmLevel(const SAlarmLevel& level) { return levels_.AddData(level); }
  int DeleteAlarmLevel(const CString& sId) { return levels_.DeleteData(sId); }
  SAlarmLevel* GetAlarmLevelData(const CString& sId) { return levels_.GetData(sId); }
  SAlarmLevel* GetDefaultLevel() { return GetAlarmLevelData(g_strDefaultAlarmLevelId); }
  void GetAlarmLevel(std::vector<CString>& sIds) const { sIds = levels_.GetKeys(); }

 private:
  /// An existing rule of that id keeps its name and takes the rest.
  CString AddAlarmSub(const CString& alarm, const CString& id, const CString& name, const CString& level,
                      const std::vector<CString>* ids, const std::vector<SChannelTime>& timeCh);
  CAlarmManagerSubItem& FindOrCreateRule(const CString& id, const CString& name);
  int PositionOfRule(const CString& id) const;
  const CAlarmManagerSubItem* FindRule(const CString& id) const { return rules_.GetDataByIndex(PositionOfRule(id)); }
  CAlarmManagerSubItem* FindRule(const CString& id) { return rules_.GetDataByIndex(PositionOfRule(id)); }

  CFDataManager<CAlarmManagerSubItem> rules_;
  std::unordered_map<CString, int> rulePositions_;  ///< Spares `IsDone` a linear search for each rule.
  CFDataManager<CAlarmManagerType> types_;
  CAlarmLevel levels_;
  int lock_ = 0;
};

}  // namespace dqv
