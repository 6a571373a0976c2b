#pragma once

#include <csignal>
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

/// Starts every thread of the library. Throws `std::system_error` when the system has no thread to give.
template <class Work>
std::thread StartThread(Work work) {
  return std::thread([work = std::move(work)]() mutable {
    const SignalStack signalStack;
    work();
  });
}

}  // namespace dqv
