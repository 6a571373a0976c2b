#include <algorithm>

#include "services.h"

namespace dqv::simulator {
namespace {

using Operation = std::function<Reply(Recorder&, const Request&)>;

std::uint64_t Number(Recorder& recorder, const std::string& name, std::uint64_t whenUnset) {
  return recorder[name].empty() ? whenUnset : std::strtoull(recorder[name].c_str(), nullptr, 10);
}

Reply Set(Recorder& recorder, const std::string& name, std::string value) {
  recorder[name] = std::move(value);
  return {};
}

Operation Setting(const std::string& name, const std::string& value) {
  return [=](Recorder& recorder, const Request&) { return Set(recorder, name, value); };
}

Reply Acknowledge(Recorder&, const Request&) { return {}; }

Reply Config(Recorder& recorder, const Request& request) {
  const std::string name = "config." + request.Value("part");
  return request.method == "POST" ? Set(recorder, name, request.body) : Reply::Text(recorder[name]);
}

Reply Update(Recorder& recorder, const Request& request) { return Set(recorder, "firmware", request.body); }

Reply Restart(Recorder& recorder, const Request&) {
  recorder["talk"] = "0";
  return Set(recorder, "restarts", std::to_string(Number(recorder, "restarts", 0) + 1));
}

/// The disk advances by a quarter each time it is asked, so no test has to wait for it.
Reply FormatProgress(Recorder& recorder, const Request&) {
  if (recorder["format"].empty()) return Reply::Text("failed 0");
  const std::uint64_t percent = std::min<std::uint64_t>(Number(recorder, "format", 0) + 25, 100);
  recorder["format"] = std::to_string(percent);
  return Reply::Text((percent < 100 ? "running " : "finished ") + recorder["format"]);
}

/// Byte n of every clip is n modulo 251: a prime, so that a lost or repeated block shows.
std::size_t FillClip(std::uint64_t position, std::span<char> buffer) {
  constexpr std::size_t kPeriod = 251;
  static const std::string pattern = [] {
    std::string bytes(kPeriod * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % kPeriod);
    return bytes;
  }();
  return pattern.copy(buffer.data(), buffer.size(), position % kPeriod);
}

Reply Clip(Recorder& recorder, const Request& request) {
  const std::uint64_t size = Number(recorder, "clipSize", 1 << 20);
  if (size == 0 || request.Number("mask") == 0) return Reply::Status(404);
  return Reply::Streamed(size, [&recorder, size](std::uint64_t position, std::span<char> buffer) -> std::ptrdiff_t {
    const std::uint64_t breakAt = Number(recorder, "clipBreakAt", size);
    if (position >= breakAt) return Reply::kBreak;
    const std::uint64_t end = std::min({size, breakAt, std::max(position, Number(recorder, "clipPauseAt", size))});
    return static_cast<std::ptrdiff_t>(FillClip(position, buffer.first(std::min(buffer.size(), end - position))));
  });
}

Reply Serve(Fleet& fleet, const Operation& operation, const Request& request) {
  const auto found = fleet.find(request.Value("id"));
  if (found == fleet.end()) return Reply::Status(404);
  Recorder& recorder = found->second;
  if (recorder["silent"] == "1") return Reply::Silence();
  if (recorder["off"] == "1") return Reply::Status(503);
  if (request.user != recorder["user"] || request.password != recorder["password"]) return Reply::Status(401);
  return operation(recorder, request);
}

}  // namespace

void ServeRecorders(Server& server, Fleet& fleet) {
  const auto route = [&](const std::string& name, const Operation& operation) {
    server.Route("/recorder/" + name,
                 [&fleet, operation](const Request& request) { return Serve(fleet, operation, request); });
  };
  route("open", Acknowledge);
  route("probe", Acknowledge);
  route("config", Config);
  route("update", Update);
  route("restart", Restart);
  route("shutdown", Setting("off", "1"));
  route("talk/open", Setting("talk", "1"));
  route("talk/close", Setting("talk", "0"));
  route("format/start", Setting("format", "0"));
  route("format/stop", Setting("format", ""));
  route("format", FormatProgress);
  route("clip", Clip);

  server.Route("/control/set", [&fleet](const Request& request) {
    for (const auto& [name, value] : request.values) fleet[request.Value("id")][name] = value;
    return Reply();
  });
  server.Route("/control/get", [&fleet](const Request& request) {
    const auto found = fleet.find(request.Value("id"));
    return found != fleet.end() ? Reply::Text(found->second[request.Value("name")]) : Reply::Status(404);
  });
}

}  // namespace dqv::simulator
