#include "dqv/platform/ui/internal/threadqueue.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "dqv/platform/ui/wnd.h"

namespace dqv {
namespace {

struct WindowTable {
  struct Entry {
    CWnd* window;
    HWND parent;
    std::shared_ptr<ThreadQueue> queue;
  };

  Mutex mutex;  // Taken before any queue's own.
  std::map<HWND, Entry> entries GUARDED_BY(mutex);
  std::uintptr_t lastHandle GUARDED_BY(mutex) = 0;
  std::shared_ptr<ThreadQueue> mainQueue GUARDED_BY(mutex);
  /// The queues of the windows, each once, from before a fork until after it.
  std::vector<ThreadQueue*> lockedForFork GUARDED_BY(mutex);
};

// Set before the fork steps are registered, and read by them in whichever thread forks.
constinit std::atomic<WindowTable*> theWindows = nullptr;

WindowTable& Windows() {
  // Never destroyed: a client's static window may outlive it otherwise.
  static WindowTable& table = []() -> WindowTable& {
    theWindows = new WindowTable;
    pthread_atfork(ThreadQueue::LockForFork, ThreadQueue::UnlockAfterFork, ThreadQueue::StartAfreshInForkChild);
    return *theWindows.load();
  }();
  return table;
}

// Identifies the calling thread even after its thread-local objects are destroyed, when static windows still exist.
constinit thread_local ThreadQueue* ownQueue = nullptr;

void Deliver(const ThreadQueue::Message& message) {
  if (CWnd* window = ThreadQueue::FindOwnWindow(message.window)) {
    window->SendMessage(message.number, message.wParam, message.lParam);
  } else if (message.discard != nullptr) {
    message.discard(message.wParam, message.lParam);
  }
}

}  // namespace

// One timer descriptor serves both purposes: a post sets it to a moment long past.
ThreadQueue::ThreadQueue() : wake_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {}

ThreadQueue& ThreadQueue::Current() {
  if (ownQueue != nullptr) return *ownQueue;
  thread_local const auto queue = std::make_shared<ThreadQueue>();
  if (gettid() == getpid()) {
    // Static objects outlive the thread-local ones, and may still show a message or stop a timer.
    WindowTable& table = Windows();
    const MutexLock lock(table.mutex);
    table.mainQueue = queue;
  }
  return *(ownQueue = queue.get());
}

HWND ThreadQueue::AddWindow(CWnd* window, HWND parent) {
  std::shared_ptr<ThreadQueue> queue = Current().shared_from_this();
  WindowTable& table = Windows();
  const MutexLock lock(table.mutex);
  auto* const handle = reinterpret_cast<HWND>(++table.lastHandle);
  table.entries.emplace(handle, WindowTable::Entry{window, parent, std::move(queue)});
  return handle;
}

void ThreadQueue::RemoveWindow(HWND window) {
  std::vector<Message> dropped;
  {
    WindowTable& table = Windows();
    const MutexLock tableLock(table.mutex);
    const auto removed = table.entries.extract(window);
    if (removed.empty()) return;

    ThreadQueue& queue = *removed.mapped().queue;
    const MutexLock lock(queue.mutex_);
    const auto isForWindow = [&](const auto& item) { return item.window == window; };
    std::ranges::copy_if(queue.posted_, std::back_inserter(dropped), isForWindow);
    std::erase_if(queue.posted_, isForWindow);
    std::erase_if(queue.timers_, isForWindow);
    queue.Arm();
  }
  for (const Message& message : dropped) Deliver(message);
}

bool ThreadQueue::HasWindow(HWND window) {
  WindowTable& table = Windows();
  const MutexLock lock(table.mutex);
  return table.entries.contains(window);
}

CWnd* ThreadQueue::FindOwnWindow(HWND window) {
  WindowTable& table = Windows();
  const MutexLock lock(table.mutex);
  const auto found = table.entries.find(window);
  return found != table.entries.end() && found->second.queue.get() == ownQueue ? found->second.window : nullptr;
}

std::vector<HWND> ThreadQueue::ChildrenOf(HWND parent) {
  WindowTable& table = Windows();
  const MutexLock lock(table.mutex);
  std::vector<HWND> children;
  for (const auto& [handle, entry] : table.entries) {
    if (entry.parent == parent) children.push_back(handle);
  }
  return children;
}

bool ThreadQueue::Post(const Message& message) {
  WindowTable& table = Windows();
  const MutexLock tableLock(table.mutex);
  const auto found = table.entries.find(message.window);
  if (found == table.entries.end()) return false;

  ThreadQueue& queue = *found->second.queue;
  const MutexLock lock(queue.mutex_);
  queue.posted_.push_back(message);
  if (queue.posted_.size() == 1) queue.Arm();
  return true;
}

void ThreadQueue::SetTimer(HWND window, UINT id, std::chrono::milliseconds interval) {
  KillTimer(window, id);
  interval = std::max(interval, std::chrono::milliseconds(1));
  const MutexLock lock(mutex_);
  timers_.push_back({window, id, interval, Clock::now() + interval});
  Arm();
}

bool ThreadQueue::KillTimer(HWND window, UINT id) {
  const MutexLock lock(mutex_);
  const bool existed = std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
  Arm();
  return existed;
}

int ThreadQueue::Pump() {
  // Only what is due on entry, so that neither a busy poster nor a slow timer handler holds the caller for ever.
  const Clock::time_point start = Clock::now();
  std::size_t waiting = 0;
  {
    const MutexLock lock(mutex_);
    waiting = posted_.size();
  }
  int delivered = 0;
  for (std::optional<Message> message; waiting > 0 && (message = TakePosted()); --waiting, ++delivered) {
    Deliver(*message);
  }
  for (std::optional<Message> tick; (tick = TakeTick(start)); ++delivered) Deliver(*tick);
  return delivered;
}

std::optional<ThreadQueue::Message> ThreadQueue::TakePosted() {
  const MutexLock lock(mutex_);
  if (posted_.empty()) return std::nullopt;
  const Message message = posted_.front();
  posted_.pop_front();
  if (posted_.empty()) Arm();
  return message;
}

std::optional<ThreadQueue::Message> ThreadQueue::TakeTick(Clock::time_point dueBy) {
  const MutexLock lock(mutex_);
  const auto timer = std::ranges::min_element(timers_, {}, &Timer::due);
  if (timer == timers_.end() || timer->due > dueBy) return std::nullopt;
  timer->due = Clock::now() + timer->interval;
  Arm();
  return Message{.window = timer->window, .number = WM_TIMER, .wParam = timer->id};
}

// These locks are held only for moments, and no other lock is taken while one is held.
void ThreadQueue::LockForFork() NO_THREAD_SAFETY_ANALYSIS {
  WindowTable* table = theWindows;
  if (table == nullptr) return;
  table->mutex.Lock();
  std::vector<ThreadQueue*>& queues = table->lockedForFork;
  queues.clear();
  for (const auto& [handle, entry] : table->entries) queues.push_back(entry.queue.get());
  std::ranges::sort(queues);
  queues.erase(std::unique(queues.begin(), queues.end()), queues.end());
  for (ThreadQueue* queue : queues) queue->mutex_.Lock();
}

void ThreadQueue::UnlockAfterFork() NO_THREAD_SAFETY_ANALYSIS {
  WindowTable* table = theWindows;
  if (table == nullptr) return;
  for (ThreadQueue* queue : table->lockedForFork) queue->mutex_.Unlock();
  table->mutex.Unlock();
}

void ThreadQueue::StartAfreshInForkChild() NO_THREAD_SAFETY_ANALYSIS {
  WindowTable* table = theWindows;
  if (table == nullptr) return;
  for (ThreadQueue* queue : table->lockedForFork) {
    queue->RenewWakeDescriptor();
    queue->mutex_.Unlock();
  }
  // The forking thread's own queue may have no window; then nobody else could have been using it.
  if (ownQueue != nullptr && !std::ranges::binary_search(table->lockedForFork, ownQueue)) {
    const MutexLock lock(ownQueue->mutex_);
    ownQueue->RenewWakeDescriptor();
  }
  table->mutex.Unlock();
}

void ThreadQueue::RenewWakeDescriptor() {
  const Descriptor fresh(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
  if (fresh.IsOpen() && wake_.IsOpen()) dup3(fresh.Get(), wake_.Get(), O_CLOEXEC);
  Arm();
}

void ThreadQueue::Arm() {
  std::chrono::nanoseconds at(0);  // Disarms.
  if (!posted_.empty()) {
    at = std::chrono::nanoseconds(1);
  } else if (!timers_.empty()) {
    at = std::ranges::min_element(timers_, {}, &Timer::due)->due.time_since_epoch();
  }
  const itimerspec setting{.it_interval = {}, .it_value = {at.count() / std::nano::den, at.count() % std::nano::den}};
  timerfd_settime(wake_.Get(), TFD_TIMER_ABSTIME, &setting, nullptr);
}

}  // namespace dqv
