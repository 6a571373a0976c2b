#pragma once

#include <set>
#include <vector>

#include "dqv/core/constants.h"
#include "dqv/model/fdatamanager.h"

namespace dqv {

/// Seconds of a day, both ends included.
struct STimeSegment {
  static constexpr int kActive = 1;

  bool operator==(const STimeSegment&) const = default;

  int start_sec = 0;
  int end_sec = 0;
  int type = 0;
};

/// When a rule holds for some channels.
struct SChannelTime {
  using WeekPlan = std::vector<std::vector<STimeSegment>>;

  bool operator==(const SChannelTime&) const = default;
  void Reset() { *this = {}; }

  BYTE extraBytes[256] = {};  ///< The client's own; not saved.
  std::vector<int> channels;  ///< None stands for all.
  WeekPlan week_plan;         ///< Day 1 first; the client decides which day that is. No active segment means always.
};

/// A rule: it selects a level for alarms of one type that come from certain ids, channels and times.
class DQV_API CAlarmManagerSubItem : public CFDataManagerBase {
 public:
  virtual ~CAlarmManagerSubItem() = default;

  CString GetAlarm() const { return alarm; }
  void SetAlarm(const CString& typeId) { alarm = typeId; }
  CString GetLevel() const { return level; }
  void SetLevel(const CString& levelId) { level = levelId; }
  const std::vector<SChannelTime>& GetTimeCh() const { return timech; }
  void SetTimeCh(const std::vector<SChannelTime>& plans) { timech = plans; }

  /// A null list counts as empty.
  void SetIds(const std::vector<CString>* list);
  /// Sorted.
  void GetIds(std::vector<CString>* list) const;

  /// The plans count only while the settings have [Alarm] AlarmChannelTime=1, which is the default.
  bool IsMatch(const CString& id, int day, int secondOfDay, int channel) const;
  /// For a caller that has read that setting.
  bool IsMatch(const CString& id, int day, int secondOfDay, int channel, bool usePlans) const;
  bool IsInChannelTime(int day, int secondOfDay, int channel) const;
  static bool HasActiveSegment(const SChannelTime::WeekPlan& week);

  std::set<CString> ids;  ///< None stands for all.
  CString level = g_strDefaultAlarmLevelId;
  CString alarm;
  std::vector<SChannelTime> timech;  ///< None stands for every channel at any time.
};

/// An alarm type and the rules attached to it.
class DQV_API CAlarmManagerType : public CFDataManagerBase {
 public:
  virtual ~CAlarmManagerType() = default;

  void AddSubId(const CString& id) { subIds.push_back(id); }
  /// Removes only the first entry of that id.
  void DeleteSubId(const CString& id);
  int GetSubCount() const { return static_cast<int>(subIds.size()); }
  /// Empty outside the list.
  CString GetSubId(int index) const { return index >= 0 && index < GetSubCount() ? subIds[index] : CString(); }

  std::vector<CString> subIds;
};

}  // namespace dqv
