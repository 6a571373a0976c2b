#pragma once

// The pieces of a URL. All text here is UTF-8.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dqv/platform/base/types.h"

namespace dqv {

/// For one value of a query: everything but letters, digits and - . _ ~ is encoded.
DQV_API std::string PercentEncode(std::string_view value);
/// A '%' without two hexadecimal digits stays as it is, and so does '+'.
DQV_API std::string PercentDecode(std::string_view text);

/// For a whole path with its query: encodes only what a request line cannot carry, and leaves escapes alone.
DQV_API std::string EncodeTarget(std::string_view target);

using QueryValues = std::vector<std::pair<std::string, std::string>>;
/// "a=1&b=2", with the values encoded.
DQV_API std::string QueryText(const QueryValues& values);

struct SplitUrl {
  std::string origin;
  std::string target;
};
/// Cuts at the first '/' after "://", and drops a user and password before the host. Both are empty without that '/'.
DQV_API SplitUrl SplitAtPath(std::string_view url);

/// "http://host:port", with brackets around an IPv6 address.
DQV_API std::string HttpOrigin(std::string_view host, int port);
/// True for "http://" or "https://" followed by a host, an optional port and nothing else.
DQV_API bool IsHttpOrigin(std::string_view origin);

}  // namespace dqv
