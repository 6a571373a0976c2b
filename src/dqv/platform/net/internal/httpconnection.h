#pragma once

#include <curl/curl.h>

#include <atomic>
#include <memory>

#include "dqv/platform/net/internal/http.h"

namespace dqv {

/// Carries one exchange at a time, and keeps the socket between them.
class HttpConnection {
 public:
  HttpConnection();

  HttpReply Exchange(const HttpRequest& request);
  /// The only call that may come from another thread. It holds for good.
  void Cancel();

 private:
  struct Closer {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };
  class Transfer;

  CURLcode Run(Transfer& transfer);

  std::unique_ptr<CURLM, Closer> multi_;
  std::atomic<bool> isCancelled_ = false;
};

}  // namespace dqv
