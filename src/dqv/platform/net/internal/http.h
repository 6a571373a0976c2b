#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dqv/platform/base/mutex.h"
#include "dqv/platform/base/types.h"
#include "dqv/platform/base/utf8text.h"

namespace dqv {

struct HttpTimeouts {
  /// The longest time without progress, connecting included.
  std::chrono::milliseconds silence = std::chrono::seconds(30);
  /// The longest time for the whole exchange; zero for no limit.
  std::chrono::milliseconds total = std::chrono::minutes(10);
};

/// The body of a POST, fetched piece by piece while it is sent.
struct HttpUpload {
  std::uint64_t size = 0;
  /// Fills the buffer with the bytes from `position` on and returns their number; 0 ends the request as failed.
  std::function<std::size_t(std::uint64_t position, std::span<char> buffer)> read;
};

/// An upload that holds its bytes.
DQV_API HttpUpload UploadOf(std::string bytes);

/// The callbacks run on the sending thread; one that throws fails the request as `NoResources`.
struct HttpRequest {
  Utf8Text origin;  ///< See `IsHttpOrigin`.
  Utf8Text target;  ///< The path, from its '/', and the query. It goes through `EncodeTarget`.
  std::vector<Utf8Text> headers;
  /// Basic authentication, unless both are empty.
  Utf8Text user;
  Utf8Text password;
  /// A POST when set, else a GET.
  std::optional<HttpUpload> upload;
  /// When set, takes the body of a 2xx reply in place of `HttpReply::body`. `length` is that of the whole body, -1 when
  /// the server did not announce it. False ends the request as failed.
  std::function<bool(std::string_view bytes, std::int64_t length)> receive;
  /// A longer `HttpReply::body` fails the request as `TooLarge`, before a byte is read when the server announces it.
  std::size_t bodyLimit = 16 << 20;
  bool followsRedirects = false;
  /// Whether the client may keep the connection for its next request.
  bool keepsAlive = true;
  /// Whether the request changes nothing at the server, so that the client may send it again on a new connection when
  /// the kept one dies under it. One that may change something, and any POST, goes out once on a connection of its own,
  /// and its failure is told as it happened.
  bool isRepeatable = false;
  HttpTimeouts timeouts;
};

enum class HttpOutcome {
  Complete,     ///< A whole reply arrived, of any status.
  BadRequest,   ///< Nothing was sent: the origin is none, or a line end stands in the target or a header.
  NoResources,  ///< Nothing was sent: this process is out of descriptors or memory.
  NoAnswer,     ///< The server could not be reached, was not trusted, or said nothing.
  Broken,       ///< The reply began but did not end.
  TooLarge,     ///< The body is longer than `HttpRequest::bodyLimit`.
  Cancelled,
};

struct HttpReply {
  bool IsSuccess() const { return outcome == HttpOutcome::Complete && status / 100 == 2; }

  HttpOutcome outcome = HttpOutcome::NoAnswer;
  int status = 0;
  /// After `NoAnswer` and `Broken`: the system's `errno` when it had one, else the transport's own code.
  int error = 0;
  /// Empty unless the outcome is `Complete`.
  std::string body;
};

class HttpConnection;

/// Sends requests over http or https, with certificates verified and without a proxy. Any thread may call, also several
/// at once; none may be inside when the client is destroyed. Between requests it keeps one connection alive, which
/// holds one descriptor; each request holds two more while it lasts.
class DQV_API HttpClient {
 public:
  HttpClient();
  ~HttpClient();

  /// Blocks until the exchange is over.
  HttpReply Send(const HttpRequest& request);

  /// Ends the requests under way at once, and refuses all later ones.
  void Cancel();

 private:
  std::unique_ptr<HttpConnection> TakeConnection();
  void ReturnConnection(std::unique_ptr<HttpConnection> connection, bool isReusable);

  Mutex mutex_;
  std::unique_ptr<HttpConnection> idle_ GUARDED_BY(mutex_);
  std::vector<HttpConnection*> busy_ GUARDED_BY(mutex_);
  bool isCancelled_ GUARDED_BY(mutex_) = false;
};

}  // namespace dqv
