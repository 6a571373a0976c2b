#pragma once

#include <curl/curl.h>

#include <atomic>
#include <memory>

#include "dqv/platform/net/internal/http.h"

namespace dqv {

struct CurlMultiCloser {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlMulti = std::unique_ptr<CURLM, CurlMultiCloser>;

/// Carries one exchange at a time, and keeps the socket between them. Between exchanges it holds that socket alone: the
/// pair of descriptors that wakes a transfer is lent to it for the exchange, so that a fleet of idle recorders costs
/// one descriptor each.
class HttpConnection {
 public:
  HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;
  ~HttpConnection();

  HttpReply Exchange(const HttpRequest& request);
  /// The only call that may come from another thread. It holds for good.
  void Cancel();

 private:
  struct ShareCloser {
    void operator()(CURLSH* share) const { curl_share_cleanup(share); }
  };
  class Transfer;

  /// Makes the share on first use, and sets it on the exchange. False when the system has no memory for it.
  bool Share(CURL* easy);
  /// Null when the system has no descriptor or memory for it, or when the connection is cancelled.
  CurlMulti StartExchange();
  void EndExchange(CurlMulti multi);
  CURLcode Run(CURLM* multi, Transfer& transfer);

  /// Keeps the kept-alive socket, the resolved names and the TLS sessions from one exchange to the next.
  std::unique_ptr<CURLSH, ShareCloser> share_;
  std::atomic<bool> isCancelled_ = false;
  Mutex mutex_;
  CURLM* running_ GUARDED_BY(mutex_) = nullptr;  ///< The multi handle of the exchange under way, for `Cancel`.
};

}  // namespace dqv
