#pragma once

#include <sys/types.h>
#include <ucontext.h>

#include <atomic>
#include <cstdint>
#include <span>

namespace dqv {

inline constexpr std::size_t kMaxThreads = 16384;

struct StoppedThread {
  pid_t id = 0;
  std::uintptr_t threadPointer = 0;
  std::uintptr_t stackTop = 0;
  /// Null until the thread has stopped. The two members above are valid from then on.
  std::atomic<const ucontext_t*> context = nullptr;
};

/// Stops every other thread until `ResumeThreads`. One that does not answer within a few seconds is left without a
/// context.
void SuspendThreads(const ucontext_t& ownContext);

/// Lets the threads that `SuspendThreads` stopped go on; their contexts are no longer valid then. A thread that
/// crashed itself stays stopped.
void ResumeThreads();

/// Starts with the thread that called `SuspendThreads`.
std::span<const StoppedThread> StoppedThreads();

/// For a thread that crashes while another one is already reporting.
[[noreturn]] void StopThisThread(const ucontext_t& context);

/// Where the frames end on the stack that the calling thread was using in `context`.
std::uintptr_t StackTop(const ucontext_t& context);

}  // namespace dqv
