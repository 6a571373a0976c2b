#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dqv/hub/hubtypes.h"
#include "dqv/platform/net/internal/http.h"
#include "dqv/platform/net/internal/url.h"
#include "support/childprocess.h"

namespace dqv::test {

/// tools/simulator in a process of its own, on a free port. Text is UTF-8, and a call that fails throws.
class Simulator {
 public:
  Simulator() { Restart(); }

  /// Ends it without warning, as a crash would.
  void Kill() { process_.reset(); }
  /// Kills it if it runs, and starts a new one on the same port, which knows nothing of the old one.
  void Restart();

  int Port() const { return port_; }
  /// "127.0.0.1:port"
  std::string Host() const;

  /// Adds a recorder with the user "admin" and the password "secret", unless `settings` say otherwise, and returns the
  /// way to it. docs/recorder-protocol.md lists the settings.
  NetDeviceInfo AddRecorder(const std::string& id, const QueryValues& settings = {});
  void Set(const std::string& id, QueryValues settings);
  std::string Get(const std::string& id, const std::string& name);

  void SendMessage(DWORD kind, const std::string& id, const std::string& text);

  /// The requests so far that contain `part`, each as "METHOD target".
  std::vector<std::string> Requests(std::string_view part = "");

  /// Calls /control/NAME and returns the reply. A body makes it a POST.
  std::string Control(const std::string& name, const QueryValues& values = {}, std::string body = "");

  /// What a clip of that size holds.
  static std::string Clip(std::size_t size);

 private:
  std::optional<ChildProcess> process_;
  int port_ = 0;
  HttpClient client_;
};

}  // namespace dqv::test
