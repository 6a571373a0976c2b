#pragma once

#include <chrono>

#include "dqv/platform/base/types.h"

namespace dqv {

/// The waiting times of the recorder manager and its workers.
struct DeviceIntervals {
  std::chrono::milliseconds probe = std::chrono::seconds(3);
  /// What [System] CheckOnline counts.
  std::chrono::milliseconds retryUnit = std::chrono::seconds(1);
  /// The least time from the start of one open to the start of the next, whatever CheckOnline says.
  std::chrono::milliseconds openSpacing{100};
  /// How long the end of a worker is awaited.
  std::chrono::milliseconds stop = std::chrono::seconds(5);
  std::chrono::milliseconds stopAtExit = std::chrono::seconds(3);
  /// Between announcing a change of the message server and making it.
  std::chrono::milliseconds serverChange = std::chrono::seconds(5);
};

/// A worker keeps the values that it was started with.
DQV_API DeviceIntervals& TheDeviceIntervals();

}  // namespace dqv
