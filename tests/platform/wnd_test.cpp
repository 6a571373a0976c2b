/*
 * Checks the message queue of the thread that owns a window, through posts, timers, the pollable
 * descriptor and destruction. Messages reach a test through a replaceable handler, and only while
 * the test pumps. What is posted must arrive in order, show on the descriptor while it is due, and
 * be freed when its window is gone.
 */
#include "dqv/platform/ui/wnd.h"

#include <poll.h>

#include "testing.h"

namespace dqv {
namespace {

class Window : public CWnd {
 public:
  // Does nothing by default, so messages that arrive before a test sets its own handler are
  // harmless.
  std::function<void(UINT, WPARAM)> handle = [](UINT, WPARAM) {};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM /*lParam*/) override {
    handle(message, wParam);
    return 0;
  }
};

bool IsQueueReadable(int milliseconds) {
  pollfd queue{.fd = MessageQueueDescriptor(), .events = POLLIN, .revents = 0};
  // A time-out and an error both count as not readable; 0 milliseconds asks without waiting.
  return poll(&queue, 1, milliseconds) == 1;
}

TEST(Window, PostsFromAnotherThreadArriveInOrder) {
  Window window;
  ASSERT_TRUE(window.Create());
  std::vector<WPARAM> received;
  window.handle = [&](UINT, WPARAM number) { received.push_back(number); };
  // The thread gets a copy of the handle, not the window. Declared after the window, it is joined
  // before the window is destroyed.
  const std::jthread poster([handle = window.GetSafeHwnd()] {
    for (WPARAM number = 0; number < 5000; ++number) PostMessage(handle, WM_USER, number);
  });
  ASSERT_TRUE(PumpMessagesUntil([&] { return received.size() == 5000; }, 30s));
  EXPECT_TRUE(std::ranges::is_sorted(received));
}

TEST(Window, TheDescriptorIsReadableExactlyWhenSomethingIsDue) {
  Window window;
  window.Create();
  EXPECT_FALSE(IsQueueReadable(0));
  window.PostMessage(WM_USER);
  EXPECT_TRUE(IsQueueReadable(10000));
  EXPECT_EQ(PumpMessages(), 1);
  EXPECT_FALSE(IsQueueReadable(0));

  int ticks = 0;
  window.handle = [&](UINT message, WPARAM id) {
    // The third tick stops the timer from inside its own handler.
    if (message == WM_TIMER && id == 7 && ++ticks == 3) window.KillTimer(7);
  };
  window.SetTimer(7, 2);
  EXPECT_TRUE(IsQueueReadable(10000));
  EXPECT_TRUE(PumpMessagesUntil([&] { return ticks == 3; }, 10s));
  // Ten periods of the timer pass here, so one that still ran would show.
  EXPECT_FALSE(IsQueueReadable(20));
}

TEST(Window, RecordsThatReachNoHandlerAreFreed) {
  const auto witness = std::make_shared<int>();
  const auto record = [&] { return std::make_unique<std::shared_ptr<int>>(witness); };
  Window parent;
  Window child;
  parent.Create();
  child.Create("", WS_CHILD, {}, &parent);
  SetMainWnd(&parent);
  // Taken now, because the child window goes down with its parent.
  HWND handle = child.GetSafeHwnd();
  EXPECT_TRUE(PostRecord(handle, WM_USER, 0, record()));

  parent.DestroyWindow();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(PostRecord(handle, WM_USER, 0, record()));
  // One record was still queued and the other was refused; both held a copy of the witness and
  // both must be gone.
  EXPECT_EQ(witness.use_count(), 1);
  EXPECT_EQ(PumpMessages(), 0);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

}  // namespace
}  // namespace dqv
