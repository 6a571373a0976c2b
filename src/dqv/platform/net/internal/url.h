#pragma once

// The pieces of a URL. All text here is UTF-8, the names and values of a query included.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dqv/platform/base/types.h"
#include "dqv/platform/base/utf8text.h"

namespace dqv {

/// For one value of a query: everything but letters, digits and - . _ ~ is encoded.
DQV_API Utf8Text PercentEncode(Utf8View value);
/// A '%' without two hexadecimal digits stays as it is, and so does '+'.
DQV_API Utf8Text PercentDecode(Utf8View text);

/// For a whole path with its query: encodes only what a request line cannot carry, and leaves escapes alone.
DQV_API Utf8Text EncodeTarget(Utf8View target);

using QueryValues = std::vector<std::pair<std::string, std::string>>;
/// "a=1&b=2", with the values encoded.
DQV_API Utf8Text QueryText(const QueryValues& values);

struct SplitUrl {
  Utf8Text origin;
  Utf8Text target;
};
/// Cuts at the first '/' after "://", and drops a user and password before the host. Both are empty without that '/'.
DQV_API SplitUrl SplitAtPath(Utf8View url);

/// "http://host:port", with brackets around an IPv6 address.
DQV_API Utf8Text HttpOrigin(Utf8View host, int port);
/// True for "http://" or "https://" followed by a host, an optional port and nothing else.
DQV_API bool IsHttpOrigin(Utf8View origin);

}  // namespace dqv
