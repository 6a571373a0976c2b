#pragma once

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/net/internal/http.h"

namespace dqv {

/// The reply's bytes without their line ends; empty when the request failed.
CString Fetch(const CString& url);
/// The same through a client that another thread may cancel.
CString Fetch(const CString& url, HttpClient& client, const HttpTimeouts& timeouts);

/// ANSI text as one value of a query.
CString QueryValue(std::string_view text);
/// The same for text that stands between the quotes of a JSON string there.
CString JsonQueryValue(std::string_view text);

}  // namespace dqv
