#pragma once

#include <chrono>

#include "dqv/platform/base/mutex.h"

namespace dqv {

/// A flag that any thread may raise once and others can sleep on, such as the order to stop.
class Event {
 public:
  void Set() {
    const MutexLock lock(mutex_);
    isSet_ = true;
    changed_.NotifyAll();
  }

  bool IsSet() const {
    const MutexLock lock(mutex_);
    return isSet_;
  }

  /// True as soon as the flag is raised, false when the time is up first.
  bool WaitFor(std::chrono::milliseconds timeout) const {
    const MutexLock lock(mutex_);
    return changed_.WaitFor(mutex_, timeout, [this]() REQUIRES(mutex_) { return isSet_; });
  }

 private:
  mutable Mutex mutex_;
  mutable ConditionVariable changed_;
  bool isSet_ GUARDED_BY(mutex_) = false;
};

}  // namespace dqv
