#include "dqv/core/internal/crash/threads.h"

#include <dirent.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "dqv/core/internal/crash/registers.h"
#include "dqv/core/internal/crash/signals.h"
#include "dqv/core/internal/systemtable.h"

// Above this the main thread's stack holds the arguments and the environment.
extern "C" [[gnu::visibility("default")]] void* __libc_stack_end;

namespace dqv {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeToAnswer = 3s;
constexpr auto kPollInterval = 1ms;

constinit std::array<StoppedThread, kMaxThreads> threads;
std::atomic<std::size_t> threadCount = 0;
// A word that the stopped threads sleep on.
constinit std::atomic<int> isResumed = 0;

StoppedThread* FindThread(pid_t id) {
  const std::span known(threads.data(), threadCount);
  const auto found = std::ranges::find(known, id, &StoppedThread::id);
  return found != known.end() ? &*found : nullptr;
}

/// False for a thread that is known already or finds no room.
bool AddThread(pid_t id) {
  if (threadCount == threads.size() || FindThread(id) != nullptr) return false;
  threads[threadCount].id = id;
  ++threadCount;
  return true;
}

void DescribeThisThread(StoppedThread& thread, const ucontext_t& context) {
  thread.threadPointer = pthread_self();
  thread.stackTop = StackTop(context);
  thread.context = &context;
}

void DescribeThisThreadOnce(const ucontext_t& context) {
  StoppedThread* thread = nullptr;
  while ((thread = FindThread(gettid())) == nullptr) std::this_thread::sleep_for(kPollInterval);
  if (thread->context == nullptr) DescribeThisThread(*thread, context);
}

int* FutexWord() { return reinterpret_cast<int*>(&isResumed); }

/// Until `ResumeThreads`, keeping the context valid.
void WaitUntilResumed(const ucontext_t& context) {
  DescribeThisThreadOnce(context);
  while (isResumed.load() == 0) syscall(SYS_futex, FutexWord(), FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
}

template <class Visit>
void ForEachLivingThread(Visit visit) {
  const Descriptor folder(open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  alignas(dirent64) std::array<char, 4096> entries{};
  for (ssize_t size = 0; (size = getdents64(folder.Get(), entries.data(), entries.size())) > 0;) {
    for (ssize_t at = 0; at < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(&entries[at]);
      std::string_view name = entry->d_name;
      if (const auto id = TakeNumber<pid_t>(name); id != 0) visit(id);
      at += entry->d_reclen;
    }
  }
}

/// True when all had stopped before the call, so that none can have started another meanwhile.
bool SignalNewThreads(int signal) {
  bool allStopped = std::ranges::all_of(StoppedThreads(), [](const StoppedThread& thread) {
    return thread.context != nullptr || tgkill(getpid(), thread.id, 0) != 0;
  });
  ForEachLivingThread([&](pid_t id) {
    if (!AddThread(id)) return;
    tgkill(getpid(), id, signal);
    allStopped = false;
  });
  return allStopped;
}

}  // namespace

void SuspendThreads(const ucontext_t& ownContext) {
  AddThread(gettid());
  DescribeThisThread(threads[0], ownContext);

  const int signal = InstallUnblockableHandler([](int, siginfo_t*, void* context) {
    if (MayHaveArrivedLate()) {
      ucontext_t own{};  // No signal stack, as StackTop expects.
      getcontext(&own);
      WaitUntilResumed(own);
    } else {
      WaitUntilResumed(*static_cast<ucontext_t*>(context));
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + kTimeToAnswer;
  while (!SignalNewThreads(signal) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::span<const StoppedThread> StoppedThreads() { return {threads.data(), threadCount}; }

void ResumeThreads() {
  isResumed = 1;
  syscall(SYS_futex, FutexWord(), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void StopThisThread(const ucontext_t& context) {
  DescribeThisThreadOnce(context);
  while (true) pause();
}

std::uintptr_t StackTop(const ucontext_t& context) {
  const std::uintptr_t pointer = StackPointer(context);
  const auto signalStack = reinterpret_cast<std::uintptr_t>(context.uc_stack.ss_sp);
  if (pointer - signalStack < context.uc_stack.ss_size) return signalStack + context.uc_stack.ss_size;
  // The C library keeps each thread's record at the top of its stack; only the main thread's lies elsewhere, lower.
  return pthread_self() > pointer ? pthread_self() : reinterpret_cast<std::uintptr_t>(__libc_stack_end);
}

}  // namespace dqv
