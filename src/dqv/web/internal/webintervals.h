#pragma once

#include "dqv/platform/net/internal/http.h"

namespace dqv {

/// The waiting times of the web clients.
struct WebIntervals {
  HttpTimeouts page;
  HttpTimeouts passwordCheck{std::chrono::seconds(10), std::chrono::seconds(30)};
  std::chrono::milliseconds usageReport = std::chrono::seconds(30);
};

/// Change it only while no request is under way.
DQV_API WebIntervals& TheWebIntervals();

}  // namespace dqv
