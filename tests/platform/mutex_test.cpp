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

}  // namespace
}  // namespace dqv
