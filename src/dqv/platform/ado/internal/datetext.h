#pragma once

// Dates as text, to the microsecond: a time stamp that is part of a key must find its row again.

#include <optional>
#include <string>
#include <string_view>

#include "dqv/platform/base/datetime.h"

namespace dqv::ado {

/// Reads year-month-day or month/day/year, a time of day, or both with a blank or 'T' between. Seconds are optional,
/// and a zone is ignored.
std::optional<DATE> ParseDate(std::string_view text);

/// "2024-03-05 07:08:09", with a fraction only when there is one. Throws outside the years 100 to 9999. A date that
/// does not `HoldsMicroseconds` is printed to 100 microseconds.
std::string PrintDate(DATE date);

/// Whether the number is near enough to day 0 to tell every microsecond of its day from the next.
bool HoldsMicroseconds(DATE date);

}  // namespace dqv::ado
