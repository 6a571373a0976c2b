#pragma once

// The text of alarmManager.dat.

#include <optional>

#include "dqv/alarm/alarmrule.h"

namespace dqv {

/// Nothing for a text that is no JSON array, or null. Within one, what has the wrong type reads as missing.
std::optional<std::vector<CAlarmManagerSubItem>> ParseRules(std::string_view text);

CString FormatRules(const CFDataManager<CAlarmManagerSubItem>& rules);

}  // namespace dqv
