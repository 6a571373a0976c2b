/*
 * Checks a request, lends it a connection for one exchange and keeps at most one idle connection
 * for later. The exchange runs outside the lock, so that other threads can send meanwhile and
 * `Cancel` can reach the connections listed in `busy_`.
 */
#include "dqv/platform/net/internal/http.h"

#include <algorithm>

#include "dqv/platform/net/internal/httpconnection.h"
#include "dqv/platform/net/internal/url.h"

namespace dqv {
namespace {

bool IsOneLine(const Utf8Text& text) {
  // The explicit length 3 makes the zero byte part of the search set.
  return text.view().find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool IsSendable(const HttpRequest& request) {
  return IsHttpOrigin(request.origin) && request.target.view().starts_with('/') && IsOneLine(request.target) &&
         std::ranges::all_of(request.headers, IsOneLine);
}

HttpReply Failure(HttpOutcome outcome) {
  HttpReply reply;
  reply.outcome = outcome;
  return reply;
}

}  // namespace

HttpUpload UploadOf(std::string bytes) {
  const std::uint64_t size = bytes.size();
  return {size, [bytes = std::move(bytes)](std::uint64_t position, std::span<char> buffer) {
            // At the end of the bytes `copy` returns 0; a position beyond it throws.
            return bytes.copy(buffer.data(), buffer.size(), position);
          }};
}

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

HttpReply HttpClient::Send(const HttpRequest& request) {
  if (!IsSendable(request)) return Failure(HttpOutcome::BadRequest);
  std::unique_ptr<HttpConnection> connection = TakeConnection();
  if (connection == nullptr) return Failure(HttpOutcome::Cancelled);
  HttpReply reply = connection->Exchange(request);
  ReturnConnection(std::move(connection), request.keepsAlive && reply.outcome == HttpOutcome::Complete);
  return reply;
}

void HttpClient::Cancel() {
  const MutexLock lock(mutex_);
  isCancelled_ = true;
  idle_.reset();
  // These pointers are valid because `ReturnConnection` unlists a connection under the same lock
  // before it can be destroyed.
  for (HttpConnection* connection : busy_) connection->Cancel();
}

std::unique_ptr<HttpConnection> HttpClient::TakeConnection() {
  const MutexLock lock(mutex_);
  if (isCancelled_) return nullptr;
  std::unique_ptr<HttpConnection> connection = idle_ != nullptr ? std::move(idle_) : std::make_unique<HttpConnection>();
  busy_.push_back(connection.get());
  return connection;
}

void HttpClient::ReturnConnection(std::unique_ptr<HttpConnection> connection, bool isReusable) {
  const MutexLock lock(mutex_);
  std::erase(busy_, connection.get());
  // When another thread has already left an idle connection, this one is closed as its owner goes
  // out of scope.
  if (isReusable && !isCancelled_ && idle_ == nullptr) idle_ = std::move(connection);
}

}  // namespace dqv
