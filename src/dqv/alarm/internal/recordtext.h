#pragma once

// The delimited texts of AlarmLevel.dat and AlarmLevelType.dat, in which every record ends with ';'.

#include <string_view>
#include <vector>

#include "dqv/platform/base/cstring.h"

namespace dqv {

inline constexpr const char* kAlarmLevelFile = "AlarmLevel.dat";

/// The records, each as it stands but for the line breaks before it, which a script or an editor may have put between
/// records; a byte-order mark at the start is skipped too. Blanks are never dropped: they belong to the fields, as the
/// files of former releases hold them. The text after the last ';' comes last, also when it is empty. A record that
/// held nothing but line breaks is left out.
std::vector<std::string_view> RecordsOf(std::string_view text);

/// A field of a record, escaped where it holds a separator or a line end and otherwise as it stands.
CString EscapeRecordField(std::string_view value);

}  // namespace dqv
