/*
 * Serves HTTP with one thread that accepts and a further one for each connection. `Serve` notes
 * each request and sends what the rule returns, until the rule gives nothing, the client leaves or
 * a send falls short. `mutex_` guards the requests, the open sockets and the connection count.
 */
#include "support/keptpeer.h"

#include <sys/socket.h>

#include <algorithm>

#include "dqv/platform/base/format.h"
#include "support/scriptedpeer.h"

namespace dqv::test {

KeptPeer::KeptPeer(Rule rule) : rule_(std::move(rule)), listener_(ListenOnLoopback(port_)) {
  acceptor_ = std::thread([this] { Accept(); });
}

// The order matters: once the acceptor is joined, `servers_` and `open_` gain no entries, so the
// cut reaches each socket still served. The servers are joined without the lock, because each
// takes it to finish.
KeptPeer::~KeptPeer() {
  shutdown(listener_.Get(), SHUT_RDWR);
  acceptor_.join();
  {
    const std::lock_guard lock(mutex_);
    for (const int socket : open_) shutdown(socket, SHUT_RDWR);
  }
  for (std::thread& server : servers_) server.join();
}

std::string KeptPeer::Reply(int status, const std::string& body) {
  return FormatText("HTTP/1.1 %d Kept\r\nContent-Length: %d\r\n\r\n%s", {status, body.size(), body});
}

std::vector<std::string> KeptPeer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t KeptPeer::Count(std::string_view start) const {
  const std::lock_guard lock(mutex_);
  return std::ranges::count_if(requests_, [&](const std::string& request) { return request.starts_with(start); });
}

int KeptPeer::Connections() const {
  const std::lock_guard lock(mutex_);
  return connections_;
}

void KeptPeer::Accept() {
  for (;;) {
    const int socket = accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) return;
    const std::lock_guard lock(mutex_);
    open_.push_back(socket);
    servers_.emplace_back([this, socket, connection = connections_++] { Serve(socket, connection); });
  }
}

void KeptPeer::Serve(int socket, int connection) {
  for (;;) {
    const std::string request = ReadHttpRequest(socket);
    if (request.find("\r\n\r\n") == std::string::npos) break;
    {
      const std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    // Called without the lock, so a slow rule does not hold up other connections, and a rule may
    // itself call `Requests` or `Count`.
    const std::optional<std::string> reply = rule_(request, connection);
    if (!reply || send(socket, reply->data(), reply->size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply->size())) {
      break;
    }
  }
  const std::lock_guard lock(mutex_);
  // Erased under the lock before the close, so the destructor cannot shut down a descriptor number
  // that has been reused.
  std::erase(open_, socket);
  close(socket);
}

}  // namespace dqv::test
