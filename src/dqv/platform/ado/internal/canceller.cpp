/*
 * Keeps a thread asleep until the deadline that Start sets, calls the interrupt once it passes,
 * and repeats the call until Stop clears the deadline.
 */
#include "dqv/platform/ado/internal/canceller.h"

#include <algorithm>

#include "dqv/platform/base/thread.h"

namespace dqv::ado {

Watchdog::Watchdog(std::function<void()> interrupt)
    : interrupt_(std::move(interrupt)), thread_(StartThread([this] { Watch(); })) {}

Watchdog::~Watchdog() {
  {
    const MutexLock lock(mutex_);
    isEnding_ = true;
  }
  changed_.NotifyOne();
  thread_.join();
}

void Watchdog::Start(long seconds) {
  const MutexLock lock(mutex_);
  deadline_ = seconds > 0 ? Clock::now() + std::chrono::seconds(std::min<long>(seconds, INT32_MAX)) : kNever;
  // The thread already wakes by then and looks at the deadline afresh, so it needs no signal: soon
  // after a 30-second Start and a Stop, another 30-second Start returns here.
  if (deadline_ >= wakeUp_) return;
  wakeUp_ = deadline_;
  changed_.NotifyOne();
}

bool Watchdog::Stop() {
  const MutexLock lock(mutex_);
  deadline_ = kNever;
  return std::exchange(hasExpired_, false);
}

void Watchdog::Watch() {
  // An interrupt that falls between two steps of the driver is lost, so it is repeated.
  constexpr std::chrono::milliseconds kRepeatAfter(100);
  const MutexLock lock(mutex_);
  while (!isEnding_) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline_) {
      hasExpired_ = true;
      deadline_ = now + kRepeatAfter;
      // Called under the lock, so Stop cannot return while it runs.
      interrupt_();
    }
    if (now >= wakeUp_) wakeUp_ = deadline_;
    changed_.WaitUntil(mutex_, Clock::time_point(wakeUp_));
  }
}

}  // namespace dqv::ado
