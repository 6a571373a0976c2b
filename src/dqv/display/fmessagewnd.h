#pragma once

#include "dqv/platform/ui/wnd.h"

namespace dqv {

class DQV_API IFMessageWndMsg {
 public:
  /// The result is ignored.
  virtual int IFMessageWndMsg_WindowProc(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 1; }
  /// Follows the call above with `WM_TIMER`.
  virtual void IFMessageWndMsg_OnTimer(UINT /*id*/) {}
  virtual ~IFMessageWndMsg() = default;
};

/// A hidden window that hands its messages and timer ticks to a callback, which may destroy or delete it.
class DQV_API CFMessageWnd : public CStatic {
 public:
  DQV_DECLARE_RUNTIME_CLASS(CFMessageWnd)

  /// Either may be null. The callback is not owned, and does not hear of the creation.
  void Create(CWnd* parent, IFMessageWndMsg* callback);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT id) override;

 private:
  IFMessageWndMsg* callback_ = nullptr;
};

}  // namespace dqv
