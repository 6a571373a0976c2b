#include "dqv/platform/base/mutex.h"

#include <future>

#include "testing.h"

namespace dqv {
namespace {

using namespace std::chrono_literals;

/// Whether another thread finds the mutex free.
bool IsFree(Mutex& mutex) {
  return std::async(std::launch::async,
                    [&mutex]() NO_THREAD_SAFETY_ANALYSIS {
                      if (!mutex.try_lock()) return false;
                      mutex.Unlock();
                      return true;
                    })
      .get();
}

// The caller holds the mutex when a predicate throws, as it did before the wait, and lets it go once.
TEST(ConditionVariable, APredicateThatThrowsLeavesTheMutexWithTheCaller) {
  Mutex mutex;
  ConditionVariable changed;
  const auto fail = []() -> bool { throw std::runtime_error("predicate"); };
  const std::function<void()> waits[] = {
      [&]() NO_THREAD_SAFETY_ANALYSIS { changed.Wait(mutex, fail); },
      [&]() NO_THREAD_SAFETY_ANALYSIS { changed.WaitFor(mutex, 1ms, fail); },
      [&]() NO_THREAD_SAFETY_ANALYSIS { changed.WaitUntil(mutex, std::chrono::steady_clock::now() + 1ms, fail); },
  };
  for (const auto& wait : waits) {
    {
      MutexLock lock(mutex);
      EXPECT_THROW(wait(), std::runtime_error);
      EXPECT_FALSE(IsFree(mutex));
    }
    EXPECT_TRUE(IsFree(mutex));
  }
}

// `max()` is how a caller asks to wait for ever: such a wait ends only when the predicate holds.
TEST(ConditionVariable, ATimeOutPastTheClocksRangeWaitsForEver) {
  Mutex mutex;
  ConditionVariable changed;
  bool isSet = false;
  const std::function<bool()> waits[] = {
      [&]() NO_THREAD_SAFETY_ANALYSIS {
        return changed.WaitFor(mutex, std::chrono::milliseconds::max(), [&] { return isSet; });
      },
      [&]() NO_THREAD_SAFETY_ANALYSIS {
        return changed.WaitFor(mutex, std::chrono::hours::max(), [&] { return isSet; });
      },
      [&]() NO_THREAD_SAFETY_ANALYSIS {
        return changed.WaitFor(mutex, std::chrono::duration<double>(1e300), [&] { return isSet; });
      },
  };
  for (const auto& wait : waits) {
    isSet = false;
    const auto start = std::chrono::steady_clock::now();
    std::thread setter([&] {
      std::this_thread::sleep_for(100ms);
      const MutexLock lock(mutex);
      isSet = true;
      changed.NotifyAll();
    });
    {
      const MutexLock lock(mutex);
      EXPECT_TRUE(wait());
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    setter.join();
  }

  // A time-out before the clock's range only asks the predicate.
  const MutexLock lock(mutex);
  EXPECT_FALSE(changed.WaitFor(mutex, std::chrono::milliseconds::min(), [] { return false; }));
  EXPECT_TRUE(changed.WaitFor(mutex, -1h, [] { return true; }));
}

}  // namespace
}  // namespace dqv
