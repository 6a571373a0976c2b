#pragma once

// The one escape of all delimited formats. A value that holds a separator or a line end is written as "@esc@" followed
// by the value with each such byte, and each '%', as '%' and two hexadecimal digits: `a,b` becomes `@esc@a%2Cb`. Any
// other value is written as it stands, so files from before the escape read as they always did.

#include <string_view>

#include "dqv/platform/base/cstring.h"

namespace dqv {

DQV_API CString EscapeField(std::string_view value, std::string_view separators);

// INI files drop blanks around keys and values, and one pair of quotes around a value. A field that would lose bytes
// that way has them escaped too; the blanks inside it stay as they are.

/// For a field at an end of an INI key or value.
DQV_API CString EscapeIniField(std::string_view value, std::string_view separators);
/// For a field that opens an INI line, where '=' ends the key and a leading '[' would open a section.
DQV_API CString EscapeIniKeyField(std::string_view value);
/// For a whole INI value.
DQV_API CString EscapeIniValue(std::string_view value);

DQV_API CString UnescapeField(std::string_view field);

}  // namespace dqv
