#pragma once

#include "dqv/platform/ui/dc.h"
#include "dqv/platform/ui/internal/screen.h"

namespace dqv {

/// Stays the same for as long as the monitor keeps its name.
using HMONITOR = struct MonitorHandle*;

DQV_API HMONITOR HandleOf(const MonitorInfo& monitor);

/// One monitor as it was when the object took it. An object that stands for none has empty rectangles.
class DQV_API CMonitor {
 public:
  CMonitor() = default;
  explicit CMonitor(const MonitorInfo& info) : handle_(HandleOf(info)), info_(info) {}

  operator HMONITOR() const { return handle_; }
  /// The handle of no present monitor leaves the object standing for none.
  void Attach(HMONITOR handle);
  HMONITOR Detach() { return std::exchange(*this, {}); }
  /// Whether it is still connected.
  BOOL IsValidMonitor() const;

  CRect GetArea(BOOL wantsWorkArea) const { return wantsWorkArea ? info_.workArea : info_.rect; }
  void GetMonitorRect(CRect* rect) const { *rect = info_.rect; }
  void GetWorkAreaRect(CRect* rect) const { *rect = info_.workArea; }
  BOOL IsPrimary() const { return info_.isPrimary; }
  void GetDeviceName(CString& name) const { name = info_.name; }
  int GetColorDepth() const { return info_.depth; }
  /// Draws in the coordinates of the whole desktop; see `CreateScreenDC`.
  HDC CreateMonitorDC() const;

  BOOL IsOnMonitor(CPoint point) const { return info_.rect.PtInRect(point); }
  BOOL IsOnMonitor(const CRect& rect) const { return !(info_.rect & rect).IsRectEmpty(); }
  BOOL IsOnMonitor(const CWnd* window) const { return IsOnMonitor(RectOf(window)); }

  /// All three keep the size.
  void CenterRect(CRect* rect, BOOL wantsWorkArea) const;
  BOOL CenterWindow(CWnd* window, BOOL wantsWorkArea) const;
  /// A rectangle that is too large keeps its left and top edges inside.
  void KeepRectInside(CRect* rect, BOOL wantsWorkArea) const;

  /// On the screen; empty for null.
  static CRect RectOf(const CWnd* window);

 private:
  HMONITOR handle_ = nullptr;
  MonitorInfo info_;
};

class DQV_API CMonitorDC : public CDC {
 public:
  explicit CMonitorDC(const CMonitor* monitor) { Attach(monitor != nullptr ? monitor->CreateMonitorDC() : nullptr); }
};

}  // namespace dqv
