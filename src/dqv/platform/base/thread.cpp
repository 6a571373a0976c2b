#include "dqv/platform/base/thread.h"

#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <memory>
#include <unordered_map>

#include "dqv/platform/base/mutex.h"

namespace dqv {

struct internal::ThreadLife {
  bool hasEnded = false;
  bool runsOn = false;
};

namespace {

using internal::ThreadLife;

/// The threads of `StartThread` that are running, and how many of them were let run on.
struct Threads {
  Mutex mutex;
  ConditionVariable changed;
  std::unordered_map<std::thread::id, std::shared_ptr<ThreadLife>> running GUARDED_BY(mutex);
  int runningOn GUARDED_BY(mutex) = 0;
};

// Set before the fork step is registered, and read by it in whichever thread forks.
constinit std::atomic<Threads*> theThreads = nullptr;

Threads& TheThreads() {
  // Never destroyed, since a thread that runs on may end after the globals.
  static Threads& threads = []() -> Threads& {
    theThreads = new Threads;
    // The child of a fork has none of its parent's threads, so it starts with an empty list. What the old one held is
    // left as it was, since one of those threads may have been changing it.
    pthread_atfork(nullptr, nullptr, [] { std::construct_at(theThreads.load()); });
    return *theThreads.load();
  }();
  return threads;
}

// Only address space until a handler runs on it. Reading debug information is what needs the room.
constexpr std::size_t kSize = 512 << 10;

}  // namespace

std::shared_ptr<ThreadLife> internal::NewThreadLife() { return std::make_shared<ThreadLife>(); }

void internal::ThreadBegan(std::thread::id id, std::shared_ptr<ThreadLife> life) {
  Threads& threads = TheThreads();
  const MutexLock lock(threads.mutex);
  // The thread may have ended already; its id cannot have been given again, since nobody has joined it yet.
  if (!life->hasEnded) threads.running.emplace(id, std::move(life));
}

void internal::ThreadEnded(ThreadLife& life) {
  Threads& threads = TheThreads();
  const MutexLock lock(threads.mutex);
  life.hasEnded = true;
  // In the child of a fork, the thread that forked may be one that the child's list never had.
  const auto found = threads.running.find(std::this_thread::get_id());
  if (found == threads.running.end() || found->second.get() != &life) return;
  threads.running.erase(found);
  if (life.runsOn && --threads.runningOn == 0) threads.changed.NotifyAll();
}

void LetRunOn(std::thread thread) {
  Threads& threads = TheThreads();
  {
    const MutexLock lock(threads.mutex);
    if (const auto found = threads.running.find(thread.get_id()); found != threads.running.end()) {
      found->second->runsOn = true;
      ++threads.runningOn;
      thread.detach();
      return;
    }
  }
  thread.join();
}

int ThreadsRunningOn() {
  Threads& threads = TheThreads();
  const MutexLock lock(threads.mutex);
  return threads.runningOn;
}

bool AwaitThreadsRunningOn(std::chrono::milliseconds timeout) {
  Threads& threads = TheThreads();
  const MutexLock lock(threads.mutex);
  return threads.changed.WaitFor(threads.mutex, timeout,
                                 [&]() REQUIRES(threads.mutex) { return threads.runningOn == 0; });
}

SignalStack::SignalStack() {
  if (sigaltstack(nullptr, &earlier_) != 0 || earlier_.ss_size >= kSize) return;
  void* memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return;
  const stack_t stack{.ss_sp = memory, .ss_flags = 0, .ss_size = kSize};
  if (sigaltstack(&stack, nullptr) == 0) {
    memory_ = memory;
  } else {
    munmap(memory, kSize);
  }
}

SignalStack::~SignalStack() {
  // On any other thread the memory has to stay, since its own thread may still take a signal on it.
  stack_t stack{};
  if (memory_ == nullptr || sigaltstack(nullptr, &stack) != 0 || stack.ss_sp != memory_) return;
  if (sigaltstack(&earlier_, nullptr) == 0) munmap(memory_, kSize);
}

}  // namespace dqv
