/*
 * Posting and window lookups go to the table shared by all threads, while pumping and the
 * descriptor concern the calling thread's own queue.
 */
#include "dqv/platform/ui/messagequeue.h"

#include <poll.h>

#include <algorithm>
#include <climits>

#include "dqv/platform/ui/internal/threadqueue.h"

namespace dqv {

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void (*discard)(WPARAM, LPARAM)) {
  return ThreadQueue::Post({window, message, wParam, lParam, discard});
}

BOOL IsWindow(HWND window) { return ThreadQueue::HasWindow(window); }

int PumpMessages() { return ThreadQueue::Current().Pump(); }

bool PumpMessagesUntil(const std::function<bool()>& isDone, std::chrono::milliseconds timeout) {
  using std::chrono::milliseconds;
  // The limit keeps the later cast to int for `poll` in range.
  const auto deadline = ThreadQueue::Clock::now() + std::min(timeout, milliseconds(INT_MAX));
  while (!isDone()) {
    // Rounded up, so 0.4 ms left waits 1 ms instead of counting as time up.
    const milliseconds left = std::chrono::ceil<milliseconds>(deadline - ThreadQueue::Clock::now());
    if (left <= milliseconds(0)) return false;
    pollfd wake{.fd = MessageQueueDescriptor(), .events = POLLIN, .revents = 0};
    // The result does not matter: after a wake-up, a signal or a time-out, the queue is pumped and
    // `isDone` asked again.
    poll(&wake, 1, static_cast<int>(left.count()));
    PumpMessages();
  }
  return true;
}

int MessageQueueDescriptor() { return ThreadQueue::Current().WakeDescriptor(); }

}  // namespace dqv
