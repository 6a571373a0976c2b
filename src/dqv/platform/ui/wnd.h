#pragma once

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/base/geometry.h"
#include "dqv/platform/ui/messagequeue.h"

namespace dqv {

inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;

/// A receiver of messages and timer ticks; override `WindowProc` to handle them. It belongs to the thread that created
/// it. Other threads post to its handle.
class DQV_API CWnd {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  virtual ~CWnd();

  /// Gives the object a handle and sends it `WM_CREATE`. The parent may be null. FALSE when it has a handle already.
  BOOL Create(const CString& text = {}, DWORD style = 0, const CRect& rect = {}, CWnd* parent = nullptr, UINT id = 0);
  /// Sends `WM_DESTROY`, destroys the children, and drops the timers and the messages still queued.
  virtual BOOL DestroyWindow();

  HWND GetSafeHwnd() const { return m_hWnd; }
  /// Null unless the window exists and belongs to the calling thread.
  static CWnd* FromHandle(HWND window);
  CWnd* GetParent() const { return FromHandle(parent_); }
  DWORD GetStyle() const { return style_; }
  int GetDlgCtrlID() const { return static_cast<int>(id_); }
  void GetWindowText(CString& text) const { text = text_; }
  void GetWindowRect(CRect* rect) const { *rect = rect_; }

  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  /// Starts or restarts a repeating timer and returns its id, 0 without a window. Ticks that were missed count as one.
  UINT SetTimer(UINT id, UINT milliseconds, std::nullptr_t callback = nullptr);
  BOOL KillTimer(UINT id);

  HWND m_hWnd = nullptr;

 protected:
  /// Hands `WM_TIMER` to `OnTimer` and answers 0.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnTimer(UINT id);

 private:
  HWND parent_ = nullptr;
  CString text_;
  DWORD style_ = 0;
  CRect rect_;
  UINT id_ = 0;
  bool isDying_ = false;
};

class DQV_API CStatic : public CWnd {};

/// The calling thread's main window, which hidden helper windows take as their parent. Null until the client sets one,
/// and once that is destroyed.
DQV_API CWnd* AfxGetMainWnd();
DQV_API void SetMainWnd(CWnd* window);

}  // namespace dqv
