#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dqv/platform/base/descriptor.h"

namespace dqv::test {

/// A server on loopback that keeps each connection for the requests that follow, as a sound server does, and answers
/// every request as its rule says: with the bytes that the rule gives, or, when it gives none, by hanging up once it
/// has read the request. The rule runs on the peer's threads, one for each connection.
class KeptPeer {
 public:
  /// Sees each request with its head and body, and the number of the connection that it came on, from 0.
  using Rule = std::function<std::optional<std::string>(const std::string& request, int connection)>;

  explicit KeptPeer(Rule rule);
  ~KeptPeer();

  /// A well-formed reply that leaves the connection open.
  static std::string Reply(int status, const std::string& body = "");

  int Port() const { return port_; }
  /// Each with its head and body, in the order in which they were read.
  std::vector<std::string> Requests() const;
  /// Those that begin with `start`.
  std::size_t Count(std::string_view start) const;
  int Connections() const;

 private:
  void Accept();
  void Serve(int socket, int connection);

  Rule rule_;
  int port_ = 0;  ///< Before the listener, which sets it.
  Descriptor listener_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<int> open_;  ///< The sockets that are served, for the destructor to cut.
  int connections_ = 0;
  std::vector<std::thread> servers_;
  std::thread acceptor_;
};

}  // namespace dqv::test
