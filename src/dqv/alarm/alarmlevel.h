#pragma once

#include "dqv/model/basedatainfo.h"

namespace dqv {

/// How a client reacts to an alarm. The library keeps and files these values, but acts on none of them.
struct DQV_API SAlarmReaction : SBaseDataInfo {
  static constexpr int kMostChannels = 64;

  /// Leaves the number, the key and the three texts alone.
  void ResetReaction();

  CString alarmName;
  int bEnable = 1;
  int timer = 30;
  int extraValue = 30;  ///< Not saved.
  int bOpenVideo = 0;
  int bPopVideo = 0;
  int bSaveVideo = 0;
  int bLockCar = 0;
  int bSound = 0;
  CString soundPath;
  BYTE openChannel[kMostChannels] = {};  ///< Only 1 opens the channel.
  int bShowInList = 1;
};

struct DQV_API SAlarmLevel : SAlarmReaction {};
struct DQV_API SQvAlarmLevel : SAlarmReaction {};

// Both tables keep AlarmLevel.dat in a folder that must end in a separator, and report no failure. Reading adds the
// levels that are new and updates the default level.

/// The levels of `CAlarmManager`. Starts empty.
class DQV_API CAlarmLevel : public CBaseDataInfo<SAlarmLevel> {
 public:
  /// Adds the default level when there is no file.
  void ReadFile(const CString& folder);
  using CBaseDataInfo::ReadFile;
  void WriteFile(const CString& folder) const;
};

/// The levels of a `CQvAlarmManager`. Starts with the default level.
class DQV_API CQvAlarmLevel : public CBaseDataInfo<SQvAlarmLevel> {
 public:
  CQvAlarmLevel();

  static void InitData(SQvAlarmLevel& level) { level.ResetReaction(); }

  void ReadFile(const CString& folder);
  using CBaseDataInfo::ReadFile;
  void WriteFile(const CString& folder) const;
};

}  // namespace dqv
