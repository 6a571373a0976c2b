#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dqv/platform/base/descriptor.h"
#include "dqv/platform/base/internal/event.h"

namespace dqv::test {

/// A server on loopback that answers its n-th request with the n-th of the given byte strings and hangs up, for replies
/// that no sound server would send. When it has none left, it takes the request and stays silent.
class ScriptedPeer {
 public:
  /// With a pause it sends byte by byte.
  explicit ScriptedPeer(std::vector<std::string> replies = {}, std::chrono::milliseconds pause = {});
  ~ScriptedPeer();

  /// A well-formed reply.
  static std::string Reply(int status, const std::string& body);

  int Port() const { return port_; }
  /// "127.0.0.1:port"
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  /// Each with its head and body.
  std::vector<std::string> Requests() const;

 private:
  void Serve(const std::vector<std::string>& replies, std::chrono::milliseconds pause);

  int port_ = 0;  ///< Before the listener, which sets it.
  Descriptor listener_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  Event stop_;
  std::thread thread_;
};

/// Listens on a free port of loopback, which it sets. Throws when it cannot.
Descriptor ListenOnLoopback(int& port);
/// Reads one request, its head and the body that its Content-Length announces, or what came before the client hung up.
std::string ReadHttpRequest(int socket);

/// A port of loopback on which nobody listens.
inline constexpr int kClosedPort = 1;

}  // namespace dqv::test
