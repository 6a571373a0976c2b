#pragma once

#include <chrono>
#include <cstddef>

#include "dqv/platform/base/types.h"

namespace dqv {

/// The waiting times of the recorder manager and its workers, and the one bound that makes the message stream wait.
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
  /// The most bytes of server messages on their way to the client's thread. One longer message is let through alone.
  std::size_t pendingMessageBytes = 8 << 20;
};

/// A worker keeps the values that it was started with.
DQV_API DeviceIntervals& TheDeviceIntervals();

}  // namespace dqv
