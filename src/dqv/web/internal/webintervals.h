#pragma once

#include "dqv/platform/net/internal/http.h"

namespace dqv {

/// The waiting times of the web clients.
struct WebIntervals {
  HttpTimeouts page;
  HttpTimeouts passwordCheck{std::chrono::seconds(10), std::chrono::seconds(30)};
  std::chrono::milliseconds usageReport = std::chrono::seconds(30);
  /// How long a stop of the analytics lets a request under way go on before it cancels it.
  std::chrono::milliseconds usageStop = std::chrono::seconds(1);
  /// The end report, which the stopping thread waits for.
  HttpTimeouts usageEnd{std::chrono::seconds(2), std::chrono::seconds(2)};
};

/// Change it only while no request is under way.
DQV_API WebIntervals& TheWebIntervals();

}  // namespace dqv
