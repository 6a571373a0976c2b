#pragma once

#include "dqv/hub/hubtypes.h"
#include "dqv/platform/net/internal/http.h"
#include "dqv/platform/net/internal/url.h"

namespace dqv {

/// The way to one recorder, from an open to the next close. It speaks docs/recorder-protocol.md. Any thread may call.
class RecorderLink {
 public:
  explicit RecorderLink(const NetDeviceInfo& info);

  const CString& Id() const { return id_; }

  HttpReply Get(std::string_view operation, const QueryValues& values = {});
  bool Post(std::string_view operation, const QueryValues& values = {}, std::string body = {});
  /// Ends the calls above at once, and fails all later ones.
  void Cut() { client_.Cancel(); }

  /// For a long transfer, which its owner sends through a client of its own so that it can be stopped alone.
  HttpRequest StreamRequest(std::string_view operation, const QueryValues& values = {}) const;

 private:
  HttpRequest Request(std::string_view operation, const QueryValues& values) const;

  CString id_;
  Utf8Text origin_;
  Utf8Text user_;
  Utf8Text password_;
  HttpClient client_;
};

}  // namespace dqv
