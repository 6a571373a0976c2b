#pragma once

// Any ANSI byte string as XML text, and back. The file is UTF-8. A byte that XML cannot carry there, such as a control
// character or half a double-byte character, is written as _xHH_, and so is an underscore that would look like that.

#include <string>
#include <string_view>

namespace dqv {

// Each returns `text` itself when it needs no change, and otherwise the content of `buffer`. A NUL inside a value is a
// byte like any other: it is written as _x00_ and read back.

/// A zero must follow `text`, which may be returned itself.
const char* ToXmlValue(std::string_view text, std::string& buffer);
const char* ToXmlName(const char* text, std::string& buffer);
std::string_view FromXml(const char* text, std::string& buffer);

}  // namespace dqv
