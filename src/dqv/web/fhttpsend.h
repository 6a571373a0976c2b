#pragma once

#include <cstddef>

#include "dqv/platform/base/cstring.h"

namespace dqv {

class DQV_API CFHttpSend {
 public:
  /// Far above the table of any real fleet: one of 2 million rows takes 46 MB.
  static constexpr std::size_t kLongestReply = std::size_t{128} << 20;

  /// Sends a GET over http or https and blocks until it is answered, has been silent for 30 seconds or has lasted 10
  /// minutes. Any thread may call.
  ///
  /// 1 for a whole reply with a 2xx status: its bytes, not converted and without their line ends, are appended to
  /// `content`. Else 0, and `content` is unchanged. `message` always tells the outcome in words. A reply longer than
  /// `kLongestReply` fails, with a trace line, as soon as it is known to be.
  ///
  /// The URL needs a '/' after its host. It is sent as UTF-8 with whatever a URL cannot carry encoded, but a value that
  /// may hold '&', '+' or '%' is the caller's to encode. A line end in the URL or the cookie is refused.
  static int GetContent(const CString& url, const CString& cookie, CString& content, CString& message);
};

}  // namespace dqv
