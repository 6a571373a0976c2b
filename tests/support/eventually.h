#pragma once

#include <chrono>
#include <functional>

#include "dqv/platform/ui/messagequeue.h"

namespace dqv::test {

/// Delivers this thread's messages until the condition holds. False when it still does not after a minute.
inline bool Eventually(const std::function<bool()>& holds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!PumpMessagesUntil(holds, std::chrono::milliseconds(2))) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    PumpMessages();  // A slow condition uses up the time before anything is delivered.
  }
  return true;
}

}  // namespace dqv::test
