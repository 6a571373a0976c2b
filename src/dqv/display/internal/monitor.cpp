#include "dqv/display/internal/monitor.h"

#include "dqv/display/internal/monitors.h"
#include "dqv/platform/ui/wnd.h"

namespace dqv {

HMONITOR HandleOf(const MonitorInfo& monitor) {
  return reinterpret_cast<HMONITOR>(std::hash<CString>()(monitor.name) | 1);
}

void CMonitor::Attach(HMONITOR handle) {
  Detach();
  for (const MonitorInfo& monitor : EnumDisplayMonitors()) {
    if (HandleOf(monitor) == handle) *this = CMonitor(monitor);
  }
}

BOOL CMonitor::IsValidMonitor() const { return CMonitors::IsMonitorHandle(handle_); }

HDC CMonitor::CreateMonitorDC() const {
  CDC context;
  if (handle_ != nullptr) context.Attach(CreateScreenDC(info_.rect));
  context.SetViewportOrg(-info_.rect.left, -info_.rect.top);
  return context.Detach();
}

void CMonitor::CenterRect(CRect* rect, BOOL wantsWorkArea) const {
  const CRect area = GetArea(wantsWorkArea);
  const CSize size = rect->Size();
  *rect = {CPoint(area.left + (area.Width() - size.cx) / 2, area.top + (area.Height() - size.cy) / 2), size};
}

BOOL CMonitor::CenterWindow(CWnd* window, BOOL wantsWorkArea) const {
  if (window == nullptr || handle_ == nullptr) return FALSE;
  CRect rect = RectOf(window);
  CenterRect(&rect, wantsWorkArea);
  return window->MoveWindow(rect);
}

void CMonitor::KeepRectInside(CRect* rect, BOOL wantsWorkArea) const {
  const CRect area = GetArea(wantsWorkArea);
  const CSize size = rect->Size();
  *rect = {CPoint(std::max(area.left, std::min(area.right - size.cx, rect->left)),
                  std::max(area.top, std::min(area.bottom - size.cy, rect->top))),
           size};
}

CRect CMonitor::RectOf(const CWnd* window) {
  CRect rect;
  if (window != nullptr) window->GetWindowRect(&rect);
  return rect;
}

}  // namespace dqv
