/*
 * Drives the simulator process for tests through HTTP calls under /control/. The process prints
 * its port on its first line of output, and every other call here goes through Control, which
 * turns name/value pairs into a query, sends it over one shared client and throws unless the reply
 * is a success. Nothing about recorders is kept on this side, so after a restart they have to be
 * added again.
 */
#include "support/simulator.h"

#include <stdexcept>

#include "dqv/platform/base/internal/text.h"

namespace dqv::test {

void Simulator::Restart() {
  // The first time port_ is 0 and the simulator picks a port. Later the old port is passed again,
  // so addresses already handed out stay valid. Emplacing destroys the old process before the new
  // one starts, which frees that port.
  process_.emplace(std::vector<std::string>{DQV_SIMULATOR, std::to_string(port_)});
  port_ = ToInt(process_->ReadLine());
  if (port_ == 0) throw std::runtime_error("the simulator did not start");
}

std::string Simulator::Host() const { return "127.0.0.1:" + std::to_string(port_); }

NetDeviceInfo Simulator::AddRecorder(const std::string& id, const QueryValues& settings) {
  NetDeviceInfo info;
  info.id = Utf8ToAnsi(Utf8View(id));
  info.user = "admin";
  info.password = "secret";
  info.address = "127.0.0.1";
  info.port = port_;
  Set(id, {{"user", info.user.Bytes()}, {"password", info.password.Bytes()}});
  // Sent second, so that these win over the login above. The returned info keeps "admin" and
  // "secret" even then.
  if (!settings.empty()) Set(id, settings);
  return info;
}

void Simulator::Set(const std::string& id, QueryValues settings) {
  settings.emplace_back("id", id);
  Control("set", settings);
}

std::string Simulator::Get(const std::string& id, const std::string& name) {
  return Control("get", {{"id", id}, {"name", name}});
}

void Simulator::SendMessage(DWORD kind, const std::string& id, const std::string& text) {
  // In the body, which has room for a text of any length.
  Control("message", {{"kind", std::to_string(kind)}, {"id", id}}, text);
}

std::vector<std::string> Simulator::Requests(std::string_view part) {
  const std::string journal = Control("journal");
  std::vector<std::string> requests;
  for (const std::string_view line : Split(journal, '\n')) {
    if (!line.empty() && line.find(part) != std::string_view::npos) requests.emplace_back(line);
  }
  return requests;
}

std::string Simulator::Control(const std::string& name, const QueryValues& values, std::string body) {
  HttpRequest request;
  request.origin = Utf8Text("http://" + Host());
  request.target = Utf8Text("/control/" + name + '?') + QueryText(values);
  if (!body.empty()) request.upload = UploadOf(std::move(body));
  // Only these read, and tests ask for the journal often enough that a connection for each would run out of ports.
  request.isRepeatable = name == "journal" || name == "get";
  const HttpReply reply = client_.Send(request);
  if (!reply.IsSuccess()) throw std::runtime_error("the simulator refused " + request.target.str());
  return reply.body;
}

std::string Simulator::Clip(std::size_t size) {
  std::string bytes(size, '\0');
  // The pattern repeats every 251 bytes, so offset 256 holds 5, not 0, and data shifted by such a
  // block does not compare equal.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

}  // namespace dqv::test
