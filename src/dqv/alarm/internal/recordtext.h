#pragma once

// The delimited texts of AlarmLevel.dat and AlarmLevelType.dat, in which every record ends with ';'.

#include <string_view>
#include <vector>

#include "dqv/platform/base/cstring.h"

namespace dqv {

inline constexpr const char* kAlarmLevelFile = "AlarmLevel.dat";

/// The records, each without the blanks and line breaks around it, which a script or an editor may have put between
/// them; a byte-order mark at the start is skipped too. The text after the last ';' comes last, also when it is empty.
/// A record that held nothing but blanks and line breaks is left out.
std::vector<std::string_view> RecordsOf(std::string_view text);

/// A field at either end of a record, escaped so that its own blanks survive the reading above.
CString EscapeEdgeField(std::string_view value);

}  // namespace dqv
