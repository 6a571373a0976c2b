#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <latch>

#include "dqv/platform/base/internal/process.h"
#include "dqv/platform/base/internal/profile.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/thread.h"
#include "dqv/platform/base/trace.h"
#include "dqv/platform/ui/wnd.h"
#include "testing.h"

namespace dqv {
namespace {

using namespace std::chrono_literals;

constexpr UINT kFromChild = WM_USER + 1;

class Counter : public CWnd {
 public:
  std::atomic<int> fromChild = 0;
  std::atomic<int> received = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) override {
    if (message == kFromChild) ++fromChild;
    ++received;
    return 0;
  }
};

bool HasChildren() {
  siginfo_t child{};
  return waitid(P_ALL, 0, &child, WEXITED | WNOHANG | WNOWAIT) == 0;
}

bool Within(std::chrono::milliseconds time, const std::function<bool()>& holds) {
  const auto deadline = std::chrono::steady_clock::now() + time;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

/// What failed in the child, one bit for each check; a child that hangs is ended by an alarm.
enum Failure {
  kCountsThreads = 1,
  kProgramNotAwaited = 2,
  kProgramLeftAZombie = 4,
  kTraceNotWritten = 8,
  kPostNotDelivered = 16,
  kProfileNotRead = 32,
};

/// A settings file that other threads read, too.
CString profile;

int CheckChild(Counter& window) {
  alarm(20);
  int failures = 0;
  if (ThreadsRunningOn() != 0) failures |= kCountsThreads;
  std::string traced;
  SetTraceSink([&](std::string_view text) { traced += text; });
  WriteTrace("in the child");
  if (traced != "in the child") failures |= kTraceNotWritten;
  std::future<int> status = StartProgram({"sh", "-c", "exit 3"});
  if (!status.valid() || status.get() != 3) failures |= kProgramNotAwaited;
  StartProgram({"true"});
  if (!Within(10s, [] { return !HasChildren(); })) failures |= kProgramLeftAZombie;
  window.PostMessage(kFromChild);
  if (!PumpMessagesUntil([&] { return window.fromChild == 1; }, 10s)) failures |= kPostNotDelivered;
  window.PostMessage(kFromChild);  // Left waiting, which must not show in the parent's queue.
  const Profile::Entry* entry = ReadProfile(profile)->FindEntry("s", "k");
  if (entry == nullptr || entry->value != "v") failures |= kProfileNotRead;
  return failures;
}

/// The child's failures, or -1 when it did not end by itself.
int ForkAndCheck(Counter& window) {
  const pid_t child = fork();
  if (child == 0) _exit(CheckChild(window));
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A save may trace while it holds the locks of the files, such as when it sets a damaged file aside. A child forked
// meanwhile saves all the same, elsewhere: a writer of the same folder waits for that one, as in any other process.
TEST(Fork, TheChildSavesWhileAThreadOfItsParentIsInTheMiddleOfASave) {
  const test::ScratchFolder folder;
  const test::ScratchFolder elsewhere;
  const CString damaged = folder.Write("damaged.ini", "[s]\nk=v\n");
  NoteLoadResult(damaged, false);
  std::latch isTracing(1);
  std::latch stop(1);
  const TraceSink earlier = SetTraceSink([&](std::string_view) {
    isTracing.count_down();
    stop.wait();
  });
  std::jthread saver([&] { WriteProfileValue(damaged, "s", "k", "w"); });
  isTracing.wait();
  const pid_t child = fork();
  if (child == 0) {
    alarm(20);
    SetTraceSink([](std::string_view) {});
    const bool isSaved =
        SaveFile(elsewhere.Path("plain.txt"), "text") && WriteProfileValue(elsewhere.Path("other.ini"), "s", "k", "v");
    _exit(isSaved ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  stop.count_down();
  saver.join();
  SetTraceSink(earlier);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(folder.Read("damaged.ini.damaged"), "[s]\nk=v\n");
}

// The child of a fork has only the thread that forked. It waits for its own programs, counts no thread of its parent's,
// and finds free every lock that another thread held, while it leaves its parent's waiter and queue alone.
TEST(Fork, TheChildStartsAfreshWithThreadsProgramsTracesAndMessages) {
  const test::ScratchFolder folder;
  profile = folder.Write("settings.ini", "[s]\nk=v\n");
  ASSERT_NE(ReadProfile(profile)->FindEntry("s", "k"), nullptr);  // A fork can wait for no first use to end.
  StartProgram({"true"}).wait();                                  // The waiter thread runs from now on.
  std::latch stop(1);
  LetRunOn(StartThread([&] { stop.wait(); }));
  ASSERT_EQ(ThreadsRunningOn(), 1);
  Counter window;
  ASSERT_TRUE(window.Create());

  {
    std::latch isTracing(1);
    const TraceSink earlier = SetTraceSink([&](std::string_view) {
      isTracing.count_down();
      stop.wait();
    });
    std::jthread tracer([] { WriteTrace("held"); });
    isTracing.wait();
    EXPECT_EQ(ForkAndCheck(window), 0);
    pollfd queue{.fd = MessageQueueDescriptor(), .events = POLLIN, .revents = 0};
    EXPECT_EQ(poll(&queue, 1, 0), 0) << "The child's post reached the parent's queue.";
    stop.count_down();
    tracer.join();
    SetTraceSink(earlier);
  }
  EXPECT_TRUE(Within(10s, [] { return ThreadsRunningOn() == 0; }));

#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "This sanitizer's allocator does not keep its own locks whole across a fork.";
#endif
  // Posts and programs of other threads may hold their locks at any moment.
  std::atomic<bool> isDone = false;
  std::atomic<bool> isPosterDone = false;
  std::atomic<Counter*> busy = nullptr;
  std::jthread receiver([&] {
    Counter other;
    other.Create();
    busy = &other;
    PumpMessagesUntil([&] { return isPosterDone.load(); }, 10min);
  });
  std::jthread poster([&] {
    while (busy == nullptr) std::this_thread::yield();
    for (int sent = 0; !isDone;) {
      // No more than the receiver takes, so that they do not pile up.
      if (sent - busy.load()->received < 1000 && busy.load()->PostMessage(WM_USER)) ++sent;
    }
  });
  std::jthread starter([&] {
    while (!isDone) StartProgram({"true"}).wait();
  });
  std::jthread reader([&] {
    while (!isDone) ReadProfile(profile);
  });
  for (int round = 0; round < 30 && !HasFailure(); ++round) EXPECT_EQ(ForkAndCheck(window), 0) << round;
  isDone = true;
  poster.join();
  const HWND receiving = busy.load()->GetSafeHwnd();
  isPosterDone = true;
  PostMessage(receiving, WM_USER);  // Wakes the receiver, which then finds that it is done.
}

}  // namespace
}  // namespace dqv
