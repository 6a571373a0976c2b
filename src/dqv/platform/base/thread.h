#pragma once

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>
#include <utility>

#include "dqv/platform/base/types.h"

namespace dqv {

/// Gives the calling thread a second stack for signal handlers while it lives, so that a crash is reported even when it
/// is the thread's own stack that overflowed. A thread that already has one as large keeps it; a
/// smaller one comes back afterwards.
class DQV_API SignalStack {
 public:
  SignalStack();
  SignalStack(const SignalStack&) = delete;
  SignalStack& operator=(const SignalStack&) = delete;
  ~SignalStack();

 private:
  void* memory_ = nullptr;
  stack_t earlier_{};
};

namespace internal {

/// What the list of threads that run on knows of one thread of `StartThread`.
struct ThreadLife;

DQV_API std::shared_ptr<ThreadLife> NewThreadLife();
DQV_API void ThreadBegan(std::thread::id id, std::shared_ptr<ThreadLife> life);
DQV_API void ThreadEnded(ThreadLife& life);

}  // namespace internal

/// Starts every thread of the library. Throws `std::system_error` when the system has no thread to give.
template <class Work>
std::thread StartThread(Work work) {
  std::shared_ptr<internal::ThreadLife> life = internal::NewThreadLife();
  std::thread thread([work = std::move(work), life]() mutable {
    {
      const SignalStack signalStack;
      Work own = std::move(work);  // Its captures go before the thread counts as ended.
      own();
    }
    internal::ThreadEnded(*life);
  });
  internal::ThreadBegan(thread.get_id(), std::move(life));
  return thread;
}

/// Takes the place of `detach` for a thread of `StartThread` that has to outlive its owner. It is counted until its
/// work has ended, so that tests and unloading can wait for it. One that has ended already is joined.
DQV_API void LetRunOn(std::thread thread);
/// How many threads let run on have not ended yet.
DQV_API int ThreadsRunningOn();
/// True as soon as no thread let run on is left, false when the time is up first.
DQV_API bool AwaitThreadsRunningOn(std::chrono::milliseconds timeout);

}  // namespace dqv
