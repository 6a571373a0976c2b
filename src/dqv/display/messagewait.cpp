#include "dqv/display/messagewait.h"

#include <system_error>

#include "dqv/platform/base/thread.h"

namespace dqv {
namespace {

struct StepRecord {
  int code;
  IMsgMessageWait* task;
};

bool RunTask(IMsgMessageWait* task, HWND window) {
  const bool hasSteps = task->IMsgMessageWait_HasSteps() != 0;
  if (task->IMsgMessageWait_Begin() == 0) return false;
  bool succeeded = true;
  for (int code = 0; hasSteps && (code = task->IMsgMessageWait_Step()) != IMsgMessageWait::kLastStep;) {
    if (code == IMsgMessageWait::kStepFailed) {
      succeeded = false;
    } else {
      PostRecord(window, WM_MESSAGEWAIT_STEP, 0, std::make_unique<StepRecord>(StepRecord{code, task}));
    }
  }
  return succeeded;
}

void PostEnd(HWND window, IMsgMessageWait* task, bool succeeded) {
  PostMessage(window, WM_MESSAGEWAIT_END, succeeded ? 1 : 0, reinterpret_cast<LPARAM>(task));
}

/// Has a list of its own and only the window's handle, so it needs nothing of the runner.
void WaitThreadProc(const std::vector<IMsgMessageWait*>& tasks, HWND window) {
  for (IMsgMessageWait* task : tasks) PostEnd(window, task, RunTask(task, window));
}

}  // namespace

void CMessageWait::Craate() { window_.Create(AfxGetMainWnd(), this); }

void CMessageWait::AddInterface(IMsgMessageWait* task) {
  if (task != nullptr) tasks_.push_back(task);
}

void CMessageWait::Start() try {
  // The runner may go first, so the run is not its to join.
  LetRunOn(StartThread([tasks = tasks_, window = window_.m_hWnd] { WaitThreadProc(tasks, window); }));
} catch (const std::system_error&) {
  for (IMsgMessageWait* task : tasks_) PostEnd(window_.m_hWnd, task, false);
}

int CMessageWait::IFMessageWndMsg_WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MESSAGEWAIT_STEP) {
    const std::unique_ptr<StepRecord> step(reinterpret_cast<StepRecord*>(lParam));
    step->task->IMsgMessageWait_OnStep(step->code);
  } else if (message == WM_MESSAGEWAIT_END) {
    reinterpret_cast<IMsgMessageWait*>(lParam)->IMsgMessageWait_OnEnd(static_cast<int>(wParam));
  }
  return 0;
}

}  // namespace dqv
