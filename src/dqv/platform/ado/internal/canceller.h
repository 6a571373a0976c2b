#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "dqv/platform/base/mutex.h"

namespace dqv::ado {

/// Lets another thread interrupt whatever statement one connection, command or record set is running.
class Canceller {
 public:
  /// While it lives, `Cancel` calls `interrupt`. Its end waits for a call that is under way.
  class Scope {
   public:
    Scope(Canceller& canceller, std::function<void()> interrupt) : canceller_(canceller) {
      canceller_.Set(std::move(interrupt));
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { canceller_.Set(nullptr); }

   private:
    Canceller& canceller_;
  };

  void Cancel() {
    const MutexLock lock(mutex_);
    if (interrupt_) interrupt_();
  }

 private:
  void Set(std::function<void()> interrupt) {
    const MutexLock lock(mutex_);
    interrupt_ = std::move(interrupt);
  }

  Mutex mutex_;
  std::function<void()> interrupt_ GUARDED_BY(mutex_);
};

/// Enforces time-outs for a driver that ignores them. Starting and stopping it costs a lock and no system call.
class Watchdog {
 public:
  /// `interrupt` runs on the watchdog's thread.
  explicit Watchdog(std::function<void()> interrupt);
  ~Watchdog();

  /// 0 is no limit.
  void Start(long seconds);
  /// Once it has returned there is no further interrupt. True when the time had run out.
  bool Stop();

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::time_point kNever = Clock::time_point::max();

  void Watch();

  std::function<void()> interrupt_;
  Mutex mutex_;
  ConditionVariable changed_;
  Clock::time_point deadline_ GUARDED_BY(mutex_) = kNever;
  Clock::time_point wakeUp_ GUARDED_BY(mutex_) = kNever;
  bool hasExpired_ GUARDED_BY(mutex_) = false;
  bool isEnding_ GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

}  // namespace dqv::ado
