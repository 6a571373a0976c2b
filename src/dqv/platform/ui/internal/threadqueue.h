#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "dqv/platform/base/descriptor.h"
#include "dqv/platform/base/mutex.h"
#include "dqv/platform/ui/messagequeue.h"

namespace dqv {

class CWnd;

/// The messages, timers and windows of one thread.
class ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
 public:
  using Clock = std::chrono::steady_clock;

  struct Message {
    HWND window = nullptr;
    UINT number = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    void (*discard)(WPARAM, LPARAM) = nullptr;
  };

  static ThreadQueue& Current();

  // The table of all windows.
  static HWND AddWindow(CWnd* window, HWND parent);
  static void RemoveWindow(HWND window);
  static bool HasWindow(HWND window);
  static CWnd* FindOwnWindow(HWND window);
  static std::vector<HWND> ChildrenOf(HWND parent);
  static bool Post(const Message& message);

  void SetTimer(HWND window, UINT id, std::chrono::milliseconds interval);
  bool KillTimer(HWND window, UINT id);
  int Pump();
  int WakeDescriptor() const { return wake_.Get(); }

  ThreadQueue();

  // Around a fork: the table and every queue in it are locked before, so that the child finds them whole; the child's
  // queues then get timers of their own, since a timer descriptor is shared with the parent, whose thread it would
  // wake.
  static void LockForFork();
  static void UnlockAfterFork();
  static void StartAfreshInForkChild();

 private:
  struct Timer {
    HWND window;
    UINT id;
    std::chrono::milliseconds interval;
    Clock::time_point due;
  };

  std::optional<Message> TakePosted();
  std::optional<Message> TakeTick(Clock::time_point dueBy);
  /// Makes the descriptor readable from the moment at which there is something to deliver.
  void Arm() REQUIRES(mutex_);
  /// Keeps the number of the descriptor, which an event loop of the thread's may watch.
  void RenewWakeDescriptor() REQUIRES(mutex_);

  Descriptor wake_;
  Mutex mutex_;
  std::deque<Message> posted_ GUARDED_BY(mutex_);
  std::vector<Timer> timers_ GUARDED_BY(mutex_);
};

}  // namespace dqv
