/*
 * Drives the message window, the wait runner and the command handler with test classes that write
 * their calls into strings, so that one comparison checks both which calls came and in what order.
 * The wait tests hand several tasks to one runner, whose worker thread begins and steps them while
 * the test's thread pumps messages to receive the reports. The command tests feed a one-row record
 * to the handler and compare the chain of hooks it sets off.
 */
#include <deque>
#include <latch>

#include "dqv/display/messagecmd.h"
#include "dqv/display/messagewait.h"
#include "dqv/platform/base/thread.h"
#include "testing.h"

namespace dqv {
namespace {

// Plays one task from a script. What is asked of it on the worker thread goes into `calls`, and
// what it is told goes into `heard`.
struct Task : IMsgMessageWait {
  Task(int hasStepsAnswer, int beginAnswer, std::deque<int> stepCodes = {})
      : hasSteps(hasStepsAnswer), begins(beginAnswer), codes(std::move(stepCodes)) {}

  int IMsgMessageWait_HasSteps() override { return Worked("?", hasSteps); }
  int IMsgMessageWait_Begin() override {
    onBegin();
    return Worked("B", begins);
  }
  int IMsgMessageWait_Step() override {
    // `at` throws when the script has run out, so a step too many cannot pass unnoticed.
    const int code = codes.at(0);
    codes.pop_front();
    return Worked("s", code);
  }
  void IMsgMessageWait_OnStep(int code) override { heard += Formatted("%d ", code); }
  void IMsgMessageWait_OnEnd(int succeeded) override {
    EXPECT_EQ(std::this_thread::get_id(), client);
    heard += succeeded ? "ok" : "failed";
    onEnd();
  }

  int Worked(const char* call, int answer) {
    EXPECT_NE(std::this_thread::get_id(), client);
    calls += call;
    return answer;
  }

  // Taken when the task is built, so a task must be built on the thread that is to receive its
  // end.
  const std::thread::id client = std::this_thread::get_id();
  int hasSteps;
  int begins;
  std::deque<int> codes;
  std::function<void()> onBegin = [] {};
  std::function<void()> onEnd = [] {};
  std::string calls;
  CString heard;
};

TEST(MessageWindow, ATickReachesTheCallbackTwiceAndItsCreationNever) {
  struct Callback : IFMessageWndMsg {
    int IFMessageWndMsg_WindowProc(UINT message, WPARAM wParam, LPARAM /*lParam*/) override {
      heard += Formatted("%x:%d ", message, wParam);
      return 1;
    }
    void IFMessageWndMsg_OnTimer(UINT id) override {
      heard += Formatted("timer:%d", id);
      // Destroys the window from within its own timer call, which is also what ends the pump in
      // the test.
      window.reset();
    }

    CString heard;
    std::unique_ptr<CFMessageWnd> window = std::make_unique<CFMessageWnd>();
  } callback;
  callback.window->Create(nullptr, &callback);
  EXPECT_EQ(callback.window->GetRuntimeClass()->m_pBaseClass, CStatic::GetThisClass());
  // The callback returns 1, yet the sender gets 0: the callback's answer is not passed on.
  EXPECT_EQ(callback.window->SendMessage(WM_USER, 3), 0);
  callback.window->SetTimer(9, 1);
  ASSERT_TRUE(PumpMessagesUntil([&] { return !callback.window; }, 30s));
  // WM_USER is 0x400 and WM_TIMER is 0x113, so the tick comes first as a message with the timer's
  // id and then as a timer call. A creation message would stand before them.
  EXPECT_EQ(callback.heard, "400:3 113:9 timer:9");
}

TEST(WaitRunner, ReportsStepsAndEndsInOrder) {
  // 100 ends the steps and is not passed on. -1 is not passed on either and makes the end a
  // failure, but the steps still run up to 100. A refused begin fails at once, and a task without
  // steps succeeds as soon as it has begun.
  Task tasks[] = {{1, 1, {5, 0, 7, 100}}, {1, 1, {3, -1, 4, 100}}, {1, 0}, {0, 1}};
  auto runner = std::make_unique<CMessageWait>();
  runner->Craate();
  for (Task& task : tasks) runner->AddInterface(&task);
  // The last task destroys the runner from within its own report.
  tasks[3].onEnd = [&] { runner.reset(); };
  runner->Start();
  ASSERT_TRUE(PumpMessagesUntil([&] { return !runner; }, 30s));
  std::vector<CString> stories;
  for (const Task& task : tasks) stories.push_back(Formatted("%s %s", task.calls, task.heard));
  EXPECT_THAT(stories, ElementsAre("?Bssss 5 0 7 ok", "?Bssss 3 4 failed", "?B failed", "?B ok"));
}

TEST(WaitRunner, MayBeDestroyedWhileItsWorkerRuns) {
  Task early(1, 1, {1, 100});
  Task late(1, 1, {2, 100});
  Task last(0, 0);
  std::latch halfway(1);
  std::latch destroyed(1);
  // Holds the worker inside the second task until the runner is gone.
  late.onBegin = [&] {
    halfway.count_down();
    destroyed.wait();
  };
  const int runningOn = ThreadsRunningOn();
  auto runner = std::make_unique<CMessageWait>();
  runner->Craate();
  for (Task* task : {&early, &late, &last}) runner->AddInterface(task);
  runner->Start();
  halfway.wait();
  runner.reset();
  // One thread more than before: destroying the runner does not wait for its worker.
  EXPECT_EQ(ThreadsRunningOn(), runningOn + 1);
  destroyed.count_down();
  // Tells when the worker has left the tasks.
  ASSERT_TRUE(AwaitThreadsRunningOn(1min));
  EXPECT_EQ(PumpMessages(), 0);
  // The worker goes on without its runner: it takes both steps of `late` and still begins `last`.
  // The tasks must therefore outlive the worker, not just the runner.
  EXPECT_EQ(late.calls, "?Bss");
  EXPECT_EQ(last.calls, "?B");
}

struct Interpreter : CMessageCmd {
  int HavePower() override {
    calls += "power ";
    return hasRight;
  }
  int CommandEx(CStringSplit* command, CString& logText) override {
    calls += "run(" + command->GetRecordDataCString(0, "cmdType") + ") ";
    // Changes the text and empties the command, to show that the logs get the changed text and
    // still follow flags that are no longer in the command.
    logText += "!";
    command->ClearAll();
    return FALSE;
  }
  int WriteLog(CStringSplit* /*command*/, CString logText) override { return Logged("write", logText); }
  int ShowLog(CStringSplit* /*command*/, CString logText) override { return Logged("show", logText); }

  int Logged(const char* how, const CString& text) {
    calls += Formatted("%s(%s) ", how, text);
    return FALSE;
  }

  bool hasRight = false;
  CString calls;
};

TEST(Command, ChecksTheRightThenWorksThenLogs) {
  struct Case {
    const char* record;
    bool hasRight;
    int result;
    const char* calls;
    bool showsRefusal = false;
  };
  // A flag counts only when it is exactly "1": "01" asks for no right and " 1" writes no log. The
  // result stays TRUE although `CommandEx` returns FALSE; only a refused right makes it FALSE.
  for (const Case& c : {
           Case{"go,1,1,1,1,text", true, TRUE, "power run(go) write(text!) show(text!) "},
           Case{"go,1,1,1,1,text", false, FALSE, "power ", true},
           Case{"go,1,0,1,1,text", false, FALSE, "power "},
           Case{"go,0,1,1,0,text", false, TRUE, "run(go) write(text!) "},
           Case{"go,01,1, 1,1", false, TRUE, "run(go) show(!) "},
           Case{"", false, TRUE, "run() "},
       }) {
    SCOPED_TRACE(c.record);
    const test::TraceCapture trace;
    Interpreter interpreter;
    interpreter.hasRight = c.hasRight;
    EXPECT_EQ(
        interpreter.Command(CString("cmdType,cmdPower,cmdPowerTip,cmdLogWirte,cmdLogshow,cmdLogInfo;") + c.record),
        c.result);
    EXPECT_EQ(interpreter.calls, c.calls);
    EXPECT_EQ(trace.Text().find("没有权限 ...") != std::string::npos, c.showsRefusal);
  }
  // Without an override the right is refused, so a command that asks for it fails.
  EXPECT_FALSE(CMessageCmd().Command("cmdPower;1"));
}

}  // namespace
}  // namespace dqv
