/*
 * Plays a fixed list of replies to HTTP clients, one connection at a time, and records what they
 * sent. `Serve` runs on its own thread and matches the nth connection with the nth reply; `mutex_`
 * guards the requests it shares with the caller. `ReadHttpRequest` and `ListenOnLoopback` stand
 * alone and also serve `KeptPeer`.
 */
#include "support/scriptedpeer.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <system_error>

#include "dqv/platform/base/format.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv::test {

// Reads single bytes so as not to take any of a following request on the same connection. With
// `Content-Length: 5`, five bytes are read after the blank line; without the header, none. If the
// client leaves early, the part read so far is returned.
std::string ReadHttpRequest(int socket) {
  constexpr std::string_view kLength = "Content-Length: ";
  std::string request;
  char byte = 0;
  while (!request.ends_with("\r\n\r\n") && read(socket, &byte, 1) == 1) request += byte;
  const std::size_t header = request.find(kLength);
  int left = header != std::string::npos ? ToInt(request.substr(header + kLength.size())) : 0;
  while (left-- > 0 && read(socket, &byte, 1) == 1) request += byte;
  return request;
}

Descriptor ListenOnLoopback(int& port) {
  Descriptor listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto* const generic = reinterpret_cast<sockaddr*>(&address);
  socklen_t size = sizeof address;
  // The port in `address` is still 0, so the system picks a free one, and `getsockname` writes it
  // back for `port`.
  if (bind(listener.Get(), generic, size) != 0 || listen(listener.Get(), SOMAXCONN) != 0 ||
      getsockname(listener.Get(), generic, &size) != 0) {
    throw std::system_error(errno, std::generic_category(), "listen");
  }
  port = ntohs(address.sin_port);
  return listener;
}

ScriptedPeer::ScriptedPeer(std::vector<std::string> replies, std::chrono::milliseconds pause)
    : listener_(ListenOnLoopback(port_)) {
  thread_ = std::thread([this, replies = std::move(replies), pause] { Serve(replies, pause); });
}

ScriptedPeer::~ScriptedPeer() {
  // Set first, so that a reply being sent with pauses breaks off; the shutdown then wakes
  // `accept4`, which fails and ends `Serve`.
  stop_.Set();
  shutdown(listener_.Get(), SHUT_RDWR);
  thread_.join();
}

std::string ScriptedPeer::Reply(int status, const std::string& body) {
  return FormatText("HTTP/1.1 %d Scripted\r\nConnection: close\r\nContent-Length: %d\r\n\r\n%s",
                    {status, body.size(), body});
}

std::vector<std::string> ScriptedPeer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void ScriptedPeer::Serve(const std::vector<std::string>& replies, std::chrono::milliseconds pause) {
  std::vector<Descriptor> unanswered;
  for (std::size_t turn = 0;; ++turn) {
    Descriptor client(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client.IsOpen()) return;
    const std::string request = ReadHttpRequest(client.Get());
    {
      const std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    if (turn >= replies.size()) {
      // Past the last reply, the connection is kept open until `Serve` returns, so the client sees
      // silence and not a hang-up.
      unanswered.push_back(std::move(client));
      continue;
    }
    for (std::string_view rest = replies[turn]; !rest.empty() && !stop_.WaitFor(pause);) {
      // With a pause, one byte goes out after each wait: 40 bytes at 10 ms take at least 400 ms.
      // Without one, the whole rest is offered, and a partial send goes round again.
      const ssize_t count = send(client.Get(), rest.data(), pause.count() > 0 ? 1 : rest.size(), MSG_NOSIGNAL);
      if (count <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(count));
    }
  }
}

}  // namespace dqv::test
