#pragma once

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// Recorder commands and client actions. Some of them double as the names of user rights.
extern DQV_API const CString g_strCommandNames[18];

/// Alarm types as recorders spell them, misspellings included.
extern DQV_API const CString g_strAlarmTypeNames[24];

/// The `sId` of the built-in alarm level.
extern DQV_API const CString g_strDefaultAlarmLevelId;

/// The `sId` of the automatic group, which is never saved.
extern DQV_API const CString g_strGroupAutoId;

/// The INI section that holds the patrols.
extern DQV_API const CString g_strPatrolSection;

}  // namespace dqv
