#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "dqv/platform/base/format.h"
#include "dqv/platform/net/internal/url.h"
#include "services.h"

namespace dqv::simulator {
namespace {

using Clock = std::chrono::steady_clock;

struct MessageLog {
  /// The number of the first line. Taken from the clock, so that numbers go on rising when the simulator is restarted.
  std::uint64_t first = std::chrono::system_clock::now().time_since_epoch() / std::chrono::microseconds(1);
  std::vector<std::string> lines;
  int hangUps = 0;
};

/// One client's place in the log.
class Subscription {
 public:
  Subscription(const MessageLog& log, std::uint64_t after)
      : log_(log), next_(after - log.first < log.lines.size() ? after - log.first + 1 : 0), hangUps_(log.hangUps) {}

  /// Begins with the place of the newest line, and sends only what comes after it.
  static Subscription FromNow(const MessageLog& log) {
    Subscription subscription(log, 0);
    subscription.next_ = log.lines.size();
    subscription.unsent_ = std::to_string(log.first + log.lines.size() - 1) + '\n';
    return subscription;
  }

  std::ptrdiff_t operator()(std::uint64_t /*position*/, std::span<char> buffer) {
    constexpr std::chrono::seconds kHeartbeat(10);
    if (hangUps_ != log_.hangUps) return Reply::kBreak;
    while (unsent_.size() < buffer.size() && next_ < log_.lines.size()) unsent_ += log_.lines[next_++];
    if (unsent_.empty() && Clock::now() > lastSent_ + kHeartbeat) unsent_ = "\n";

    const std::size_t count = unsent_.copy(buffer.data(), buffer.size());
    unsent_.erase(0, count);
    if (count > 0) lastSent_ = Clock::now();
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  const MessageLog& log_;
  std::size_t next_;
  int hangUps_;
  std::string unsent_;
  Clock::time_point lastSent_;
};

}  // namespace

void ServeMessages(Server& server) {
  const auto log = std::make_shared<MessageLog>();
  server.Route("/messages", [log](const Request& request) {
    const bool isFromNow = !request.values.contains("after");
    return Reply::Streamed(Reply::kEndless,
                           isFromNow ? Subscription::FromNow(*log) : Subscription(*log, request.Number("after")));
  });
  server.Route("/control/message", [log](const Request& request) {
    const auto add = [&](std::string_view text) {
      log->lines.push_back(FormatText("%u %u %s %s\n", {log->first + log->lines.size(), request.Number("kind"),
                                                        PercentEncode(Utf8View(request.Value("id"))).view(),
                                                        PercentEncode(Utf8View(text)).view()}));
    };
    const std::string text = request.body.empty() ? request.Value("text") : request.body;
    if (request.Value("lines") != "1") {
      add(text);
      return Reply();
    }
    for (std::size_t start = 0, end = 0; start < text.size(); start = end + 1) {
      end = std::min(text.find('\n', start), text.size());
      add(std::string_view(text).substr(start, end - start));
    }
    return Reply();
  });
  server.Route("/control/hang-up", [log](const Request&) {
    ++log->hangUps;
    return Reply();
  });
}

}  // namespace dqv::simulator
