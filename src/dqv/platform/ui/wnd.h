#pragma once

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/base/geometry.h"
#include "dqv/platform/image/pixmap.h"
#include "dqv/platform/ui/messagequeue.h"

class QWidget;

namespace dqv {

class Surface;

inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

struct CRuntimeClass {
  const char* m_lpszClassName;
  const CRuntimeClass* m_pBaseClass;
};

/// Inside a window class; its source file defines `classNAME`.
#define DQV_DECLARE_RUNTIME_CLASS(NAME)                               \
  static const CRuntimeClass class##NAME;                             \
  static const CRuntimeClass* GetThisClass() { return &class##NAME; } \
  const CRuntimeClass* GetRuntimeClass() const override { return GetThisClass(); }

/// A receiver of messages and timer ticks; override `WindowProc` to handle them. It belongs to the thread that created
/// it. Other threads post to its handle. It needs no display until it is shown, and is then drawn on through
/// `CClientDC`.
class DQV_API CWnd {
 public:
  CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  virtual ~CWnd();

  static const CRuntimeClass classCWnd;
  static const CRuntimeClass* GetThisClass() { return &classCWnd; }
  virtual const CRuntimeClass* GetRuntimeClass() const { return GetThisClass(); }

  /// Gives the object a handle and sends it `WM_CREATE`. The parent may be null. FALSE when it has a handle already.
  BOOL Create(const CString& text = {}, DWORD style = 0, const CRect& rect = {}, CWnd* parent = nullptr, UINT id = 0);
  /// Sends `WM_DESTROY`, destroys the children, and drops the timers and the messages still queued.
  virtual BOOL DestroyWindow();

  HWND GetSafeHwnd() const { return m_hWnd; }
  /// Null unless the window exists and belongs to the calling thread.
  static CWnd* FromHandle(HWND window);
  CWnd* GetParent() const { return FromHandle(parent_); }
  /// On the screen, without the frame.
  void GetWindowRect(CRect* rect) const;
  /// A child's rectangle counts from its parent's corner.
  BOOL MoveWindow(const CRect& rect);

  /// A child appears together with its parent. A window of its own that has no size yet is given one.
  void ShowWindow(int command);
  /// FALSE without a display, whatever the style says.
  BOOL IsWindowVisible() const;
  /// For a client that runs a Qt application, to add its controls to. Null for any other; see docs/display.md.
  QWidget* GetWidget() const;

  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  /// Starts or restarts a repeating timer and returns its id, 0 without a window. Ticks that were missed count as one.
  UINT SetTimer(UINT id, UINT milliseconds, std::nullptr_t callback = nullptr);
  BOOL KillTimer(UINT id);

  HWND m_hWnd = nullptr;

 protected:
  /// Hands `WM_TIMER` to `OnTimer`, destroys the window on `WM_CLOSE`, and answers 0.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnTimer(UINT id);

 private:
  friend class CClientDC;
  friend class CDialog;

  bool IsChild() const { return (style_ & WS_CHILD) != 0; }
  CRect Placement() const;
  /// Brings the screen in line with the style, for this window and its children.
  void UpdateSurface();
  void CreateSurface();
  /// What has been drawn, grown or cut to the present size.
  Pixmap ClientPixels();

  HWND parent_ = nullptr;
  CString text_;
  DWORD style_ = 0;
  DWORD exStyle_ = 0;
  CRect rect_;
  bool isModal_ = false;
  bool isDying_ = false;
  Pixmap pixels_;
  std::unique_ptr<Surface> surface_;
};

class DQV_API CStatic : public CWnd {
 public:
  DQV_DECLARE_RUNTIME_CLASS(CStatic)
};

/// The calling thread's main window, which hidden helper windows take as their parent. Null until the client sets one,
/// and once that is destroyed.
DQV_API CWnd* AfxGetMainWnd();
DQV_API void SetMainWnd(CWnd* window);

}  // namespace dqv
