#include "support/keptpeer.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <system_error>

#include "dqv/platform/base/format.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv::test {
namespace {

/// Empty when the client hung up first.
std::string ReadRequest(int socket) {
  constexpr std::string_view kLength = "Content-Length: ";
  std::string request;
  char byte = 0;
  while (!request.ends_with("\r\n\r\n") && read(socket, &byte, 1) == 1) request += byte;
  if (!request.ends_with("\r\n\r\n")) return {};
  const std::size_t header = request.find(kLength);
  int left = header != std::string::npos ? ToInt(request.substr(header + kLength.size())) : 0;
  while (left-- > 0 && read(socket, &byte, 1) == 1) request += byte;
  return request;
}

}  // namespace

KeptPeer::KeptPeer(Rule rule) : rule_(std::move(rule)), listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto* const generic = reinterpret_cast<sockaddr*>(&address);
  socklen_t size = sizeof address;
  if (bind(listener_.Get(), generic, size) != 0 || listen(listener_.Get(), SOMAXCONN) != 0 ||
      getsockname(listener_.Get(), generic, &size) != 0) {
    throw std::system_error(errno, std::generic_category(), "listen");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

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
    const std::string request = ReadRequest(socket);
    if (request.empty()) break;
    {
      const std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    const std::optional<std::string> reply = rule_(request, connection);
    if (!reply || send(socket, reply->data(), reply->size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply->size())) {
      break;
    }
  }
  const std::lock_guard lock(mutex_);
  std::erase(open_, socket);
  close(socket);
}

}  // namespace dqv::test
