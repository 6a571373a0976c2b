#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace dqv {

/// A flag that any thread may raise once and others can sleep on, such as the order to stop.
class Event {
 public:
  void Set() {
    const std::lock_guard lock(mutex_);
    isSet_ = true;
    changed_.notify_all();
  }

  bool IsSet() const {
    const std::lock_guard lock(mutex_);
    return isSet_;
  }

  /// True as soon as the flag is raised, false when the time is up first.
  bool WaitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return isSet_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool isSet_ = false;
};

}  // namespace dqv
