#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ratio>
#include <type_traits>

// Clang's thread-safety analysis (-Wthread-safety) checks these; to any other compiler they are nothing. `scripts/lint`
// builds the tree once with the analysis on.
#if defined(__clang__)
#define DQV_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define DQV_THREAD_ANNOTATION(x)
#endif

#ifndef CAPABILITY
#define CAPABILITY(x) DQV_THREAD_ANNOTATION(capability(x))
#endif
#ifndef SCOPED_CAPABILITY
#define SCOPED_CAPABILITY DQV_THREAD_ANNOTATION(scoped_lockable)
#endif
/// The member may be read or written only while the mutex is held.
#ifndef GUARDED_BY
#define GUARDED_BY(x) DQV_THREAD_ANNOTATION(guarded_by(x))
#endif
/// What the member points to may be read or written only while the mutex is held.
#ifndef PT_GUARDED_BY
#define PT_GUARDED_BY(x) DQV_THREAD_ANNOTATION(pt_guarded_by(x))
#endif
#ifndef ACQUIRED_BEFORE
#define ACQUIRED_BEFORE(...) DQV_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#endif
#ifndef ACQUIRED_AFTER
#define ACQUIRED_AFTER(...) DQV_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#endif
/// The caller must hold the mutex.
#ifndef REQUIRES
#define REQUIRES(...) DQV_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#endif
#ifndef ACQUIRE
#define ACQUIRE(...) DQV_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#endif
#ifndef RELEASE
#define RELEASE(...) DQV_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#endif
/// The caller must not hold the mutex, since the function takes it.
#ifndef EXCLUDES
#define EXCLUDES(...) DQV_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#endif
#ifndef ASSERT_CAPABILITY
#define ASSERT_CAPABILITY(x) DQV_THREAD_ANNOTATION(assert_capability(x))
#endif
#ifndef RETURN_CAPABILITY
#define RETURN_CAPABILITY(x) DQV_THREAD_ANNOTATION(lock_returned(x))
#endif
/// For the few functions whose locking the analysis cannot follow. Say why beside it.
#ifndef NO_THREAD_SAFETY_ANALYSIS
#define NO_THREAD_SAFETY_ANALYSIS DQV_THREAD_ANNOTATION(no_thread_safety_analysis)
#endif

namespace dqv {

class ConditionVariable;

/// A standard mutex that the analysis can see. The recursive one may be taken again by the thread that holds it; the
/// analysis does not know that, so a function that relies on it takes the mutex without saying `REQUIRES`.
template <class StandardMutex>
class CAPABILITY("mutex") BasicMutex {
 public:
  void Lock() ACQUIRE() { mutex_.lock(); }
  void Unlock() RELEASE() { mutex_.unlock(); }
  /// Tells the analysis that the caller holds the mutex, where it cannot see that for itself.
  void AssertHeld() const ASSERT_CAPABILITY(this) {}

  // For `std::scoped_lock` and the like, which take several without deadlock but hide them from the analysis.
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  bool try_lock() DQV_THREAD_ANNOTATION(try_acquire_capability(true)) { return mutex_.try_lock(); }

  /// Only in the child of a `fork`, whose one thread may not take the mutex as its own, or finds it held by a thread
  /// that the child does not have: leaves it unlocked, whoever held it.
  void RenewInForkChild() NO_THREAD_SAFETY_ANALYSIS { std::construct_at(&mutex_); }

 private:
  friend class ConditionVariable;

  StandardMutex mutex_;
};

using Mutex = BasicMutex<std::mutex>;
using RecursiveMutex = BasicMutex<std::recursive_mutex>;

/// Holds a mutex for the length of a scope, except while it is unlocked by hand.
template <class StandardMutex>
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(BasicMutex<StandardMutex>& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;
  ~MutexLock() RELEASE() {
    if (isHeld_) mutex_.Unlock();
  }

  void Unlock() RELEASE() {
    mutex_.Unlock();
    isHeld_ = false;
  }
  void Lock() ACQUIRE() {
    mutex_.Lock();
    isHeld_ = true;
  }

 private:
  BasicMutex<StandardMutex>& mutex_;
  bool isHeld_ = true;
};

template <class StandardMutex>
MutexLock(BasicMutex<StandardMutex>&) -> MutexLock<StandardMutex>;

/// A condition variable for a `Mutex`, which the caller holds around each wait. A predicate that reads guarded
/// members says so: `[this]() REQUIRES(mutex_) { return isSet_; }`.
class ConditionVariable {
 public:
  void NotifyOne() { changed_.notify_one(); }
  void NotifyAll() { changed_.notify_all(); }

  void Wait(Mutex& mutex) REQUIRES(mutex) {
    Adopting(mutex, [&](std::unique_lock<std::mutex>& lock) { changed_.wait(lock); });
  }
  template <class Predicate>
  void Wait(Mutex& mutex, Predicate isDone) REQUIRES(mutex) {
    Adopting(mutex, [&](std::unique_lock<std::mutex>& lock) { changed_.wait(lock, std::move(isDone)); });
  }
  /// What the predicate says in the end. A time-out past the clock's range, such as `max()`, waits for ever.
  template <class Rep, class Period, class Predicate>
  bool WaitFor(Mutex& mutex, std::chrono::duration<Rep, Period> timeout, Predicate isDone) REQUIRES(mutex) {
    using Clock = std::chrono::steady_clock;
    return WaitUntil(mutex, DeadlineAfter<Clock>(Clock::now(), timeout), std::move(isDone));
  }
  /// Returns on a notification, at the deadline, or for no reason at all.
  template <class Clock, class Duration>
  void WaitUntil(Mutex& mutex, std::chrono::time_point<Clock, Duration> deadline) REQUIRES(mutex) {
    Adopting(mutex, [&](std::unique_lock<std::mutex>& lock) { changed_.wait_until(lock, deadline); });
  }
  template <class Clock, class Duration, class Predicate>
  bool WaitUntil(Mutex& mutex, std::chrono::time_point<Clock, Duration> deadline, Predicate isDone) REQUIRES(mutex) {
    return Adopting(mutex, [&](std::unique_lock<std::mutex>& lock) {
      return changed_.wait_until(lock, deadline, std::move(isDone));
    });
  }

 private:
  /// `timeout` after `now`, without overflow: the clock's last point when that lies beyond it, `now` for none at all.
  template <class Clock, class Rep, class Period>
  static typename Clock::time_point DeadlineAfter(typename Clock::time_point now,
                                                  std::chrono::duration<Rep, Period> timeout) {
    using Tick = typename Clock::duration;
    using TimePoint = typename Clock::time_point;
    if (timeout <= timeout.zero()) return now;
    const Tick left = TimePoint::max() - now;
    // Compared in the coarser of the two units, so that neither side is multiplied out of its range.
    bool isBeyond = false;
    if constexpr (std::is_floating_point_v<Rep>) {
      // Not a number, too, is beyond.
      isBeyond = !(std::chrono::duration<long double, typename Tick::period>(timeout).count() <
                   static_cast<long double>(left.count()));
    } else if constexpr (std::ratio_greater_v<Period, typename Tick::period>) {
      using Coarse = std::chrono::duration<std::common_type_t<Rep, typename Tick::rep>, Period>;
      isBeyond = Coarse(timeout) >= std::chrono::duration_cast<Coarse>(left);
    } else {
      isBeyond = std::chrono::duration_cast<Tick>(timeout) >= left;
    }
    return isBeyond ? TimePoint::max() : now + std::chrono::ceil<Tick>(timeout);
  }

  /// Runs `wait` with a lock that adopts the caller's mutex and hands it back, also when a predicate throws.
  // The analysis cannot see through `std::unique_lock`.
  template <class Wait>
  static std::invoke_result_t<Wait&, std::unique_lock<std::mutex>&> Adopting(Mutex& mutex,
                                                                             Wait wait) NO_THREAD_SAFETY_ANALYSIS {
    std::unique_lock lock(mutex.mutex_, std::adopt_lock);
    struct HandBack {
      std::unique_lock<std::mutex>& lock;
      ~HandBack() { lock.release(); }
    } handBack{lock};
    return wait(lock);
  }

  std::condition_variable changed_;
};

}  // namespace dqv
