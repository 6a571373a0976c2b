#pragma once

#include "dqv/platform/net/internal/http.h"

namespace dqv {

/// The waiting times of the built-in provider.
struct HubIntervals {
  /// An open, a probe or a command.
  HttpTimeouts call{std::chrono::seconds(5), std::chrono::seconds(30)};
  /// A clip, an update or the message stream, which may last as long as they make progress.
  HttpTimeouts stream{std::chrono::seconds(30), {}};
  std::chrono::milliseconds reconnect = std::chrono::seconds(1);
};

/// Change it only while no provider is at work.
DQV_API HubIntervals& TheHubIntervals();

}  // namespace dqv
