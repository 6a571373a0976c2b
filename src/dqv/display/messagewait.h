#pragma once

#include <vector>

#include "dqv/display/fmessagewnd.h"

namespace dqv {

inline constexpr UINT WM_MESSAGEWAIT_STEP = WM_USER + 100;
inline constexpr UINT WM_MESSAGEWAIT_END = WM_USER + 101;

/// A task for `CMessageWait`. The worker asks `HasSteps`, then calls `Begin` and the steps; `OnStep` and `OnEnd` are
/// called on the thread of the runner's window.
class DQV_API IMsgMessageWait {
 public:
  /// Fails the task, but the steps go on.
  static constexpr int kStepFailed = -1;
  static constexpr int kLastStep = 100;

  virtual ~IMsgMessageWait() = default;
  /// One of the two codes above, or any other for `OnStep`.
  virtual int IMsgMessageWait_Step() = 0;
  /// Zero fails the task before its first step.
  virtual int IMsgMessageWait_Begin() = 0;
  virtual int IMsgMessageWait_HasSteps() = 0;
  virtual void IMsgMessageWait_OnEnd(int succeeded) = 0;
  virtual void IMsgMessageWait_OnStep(int code) = 0;
};

/// Runs tasks one after another on a worker thread. It belongs to a thread that pumps its messages.
///
/// It may be destroyed at any time, also by a task's callback. A run under way then goes on unheard, so the tasks,
/// which are not owned, and this library must stay until their work is done; unloading waits a while for it.
class DQV_API CMessageWait : public IFMessageWndMsg {
 public:
  /// Creates the hidden window; call it before `Start`.
  void Craate();
  /// A null task is ignored.
  void AddInterface(IMsgMessageWait* task);
  /// Starts a new run over the tasks added so far. When there is no thread to be had, each of them ends as failed.
  void Start();
  /// Has no effect: a run always goes to its end.
  void Stop() {}

  int IFMessageWndMsg_WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::vector<IMsgMessageWait*> tasks_;
  CFMessageWnd window_;
};

}  // namespace dqv
