#pragma once

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// The reply's bytes without their line ends; empty when the request failed.
CString Fetch(const CString& url);

/// ANSI text as one value of a query.
CString QueryValue(std::string_view text);
/// The same for text that stands between the quotes of a JSON string there.
CString JsonQueryValue(std::string_view text);

}  // namespace dqv
