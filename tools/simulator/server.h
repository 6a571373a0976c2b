#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

struct MHD_Connection;
struct MHD_Daemon;

namespace dqv::simulator {

struct Request {
  /// Decoded; empty when it is missing.
  std::string Value(const std::string& name) const { return values.contains(name) ? values.at(name) : ""; }
  std::uint64_t Number(const std::string& name) const { return std::strtoull(Value(name).c_str(), nullptr, 10); }

  std::string method;
  std::string target;  ///< As it stood on the wire.
  std::map<std::string, std::string> values;
  std::string user;
  std::string password;
  std::string body;
};

struct Reply {
  /// Fills the buffer with the bytes from `position` on and returns their number. After 0 it is asked again later;
  /// `kBreak` drops the connection.
  using Stream = std::function<std::ptrdiff_t(std::uint64_t position, std::span<char> buffer)>;
  static constexpr std::ptrdiff_t kBreak = -1;
  static constexpr std::uint64_t kEndless = UINT64_MAX;

  static Reply Text(std::string body, const char* contentType = "text/plain; charset=utf-8");
  static Reply Status(unsigned status);
  static Reply Streamed(std::uint64_t length, Stream stream);
  /// No answer for now: the handler is asked again later.
  static Reply Silence() { return Status(0); }

  unsigned status = 200;
  std::string body;
  std::string contentType = "application/octet-stream";
  std::uint64_t length = 0;
  Stream stream;
};

using Handler = std::function<Reply(const Request&)>;

/// An HTTP server on loopback. Everything runs on one thread, so handlers need no locks and must not block.
///
/// Routes below /control/ are how a test steers the simulator. Whatever waits is asked again after each of them, and
/// once a second. /control/journal lists the latest other requests, "METHOD target" on each line.
class Server {
 public:
  /// Port 0 picks a free one. Throws when it cannot listen.
  explicit Server(int port);

  int Port() const;
  /// Serves that exact path, whatever the method.
  void Route(const std::string& path, Handler handler) { routes_[path] = std::move(handler); }
  [[noreturn]] void Run();

 private:
  struct Callbacks;

  Reply Answer(const std::string& path, const Request& request);
  void Note(const Request& request);
  void Park(MHD_Connection* connection);

  std::map<std::string, Handler> routes_;
  std::deque<std::string> journal_;
  std::vector<MHD_Connection*> parked_;
  bool hasChanged_ = false;
  MHD_Daemon* daemon_ = nullptr;  ///< Lasts until the process is killed.
};

}  // namespace dqv::simulator
