/*
 * Carries a window from creation to destruction: creating enters the object in the window table
 * under a new handle, and destroying informs the handlers and takes it out again. Sent messages
 * run `WindowProc` at once, while posted ones and timer ticks arrive through a thread's queue.
 */
#include "dqv/platform/ui/wnd.h"

#include "dqv/platform/ui/internal/desktop.h"
#include "dqv/platform/ui/internal/threadqueue.h"

namespace dqv {
namespace {

// A handle, not a pointer, so that the lookup yields null once the window is destroyed.
constinit thread_local HWND mainWindow = nullptr;

}  // namespace

const CRuntimeClass CWnd::classCWnd = {"CWnd", nullptr};
const CRuntimeClass CStatic::classCStatic = {"CStatic", &classCWnd};

CWnd::CWnd() = default;

CWnd::~CWnd() {
  isDying_ = false;  // The object may be deleted by its own handler of WM_DESTROY.
  // Derived parts are already gone here, so `WM_DESTROY` reaches only this class's `WindowProc`. A
  // derived handler sees it only if the window is destroyed earlier.
  CWnd::DestroyWindow();
}

BOOL CWnd::Create(const CString& text, DWORD style, const CRect& rect, CWnd* parent, UINT /*id*/) {
  if (m_hWnd != nullptr || ThreadQueue::Current().WakeDescriptor() < 0) return FALSE;
  parent_ = parent != nullptr ? parent->m_hWnd : nullptr;
  text_ = text;
  style_ = style;
  rect_ = rect;
  // Comes before `WM_CREATE`, so that its handler can already post messages and start timers.
  m_hWnd = ThreadQueue::AddWindow(this, parent_);
  UpdateSurface();
  SendMessage(WM_CREATE);
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  HWND handle = m_hWnd;
  // The flag stops a handler of `WM_DESTROY` that calls this again from recursing.
  if (handle == nullptr || isDying_) return FALSE;
  isDying_ = true;
  SendMessage(WM_DESTROY);
  for (HWND child : ThreadQueue::ChildrenOf(handle)) {
    // The list is a snapshot, and destroying one child may have ended another, hence the fresh
    // lookup.
    if (CWnd* window = FromHandle(child)) window->DestroyWindow();
  }
  if (!IsWindow(handle)) return TRUE;  // A handler deleted this object.
  ThreadQueue::RemoveWindow(handle);
  surface_.reset();
  pixels_ = {};
  m_hWnd = nullptr;
  isDying_ = false;
  return TRUE;
}

CWnd* CWnd::FromHandle(HWND window) { return ThreadQueue::FindOwnWindow(window); }

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return dqv::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_hWnd != nullptr ? WindowProc(message, wParam, lParam) : 0;
}

UINT CWnd::SetTimer(UINT id, UINT milliseconds, std::nullptr_t /*callback*/) {
  // The timer goes into the calling thread's queue, so a window of another thread is refused.
  if (FromHandle(m_hWnd) == nullptr) return 0;
  ThreadQueue::Current().SetTimer(m_hWnd, id, std::chrono::milliseconds(milliseconds));
  return id;
}

BOOL CWnd::KillTimer(UINT id) { return m_hWnd != nullptr && ThreadQueue::Current().KillTimer(m_hWnd, id); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  if (message == WM_TIMER) OnTimer(static_cast<UINT>(wParam));
  // The handler may delete the object, so no member may be used after this.
  if (message == WM_CLOSE) DestroyWindow();
  return 0;
}

void CWnd::OnTimer(UINT /*id*/) {}

CWnd* AfxGetMainWnd() { return CWnd::FromHandle(mainWindow); }

void SetMainWnd(CWnd* window) { mainWindow = window != nullptr ? window->m_hWnd : nullptr; }

}  // namespace dqv
