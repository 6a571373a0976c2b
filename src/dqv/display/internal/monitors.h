#pragma once

#include <vector>

#include "dqv/display/internal/monitor.h"

namespace dqv {

/// The monitors at the time of its construction. Each static operation looks afresh.
class DQV_API CMonitors {
 public:
  CMonitors();
  /// Stands for none when the index is out of range.
  CMonitor GetMonitor(int index) const;

  static int GetMonitorCount();
  static BOOL IsSameDisplayFormat();
  static BOOL IsMonitorHandle(HMONITOR handle);
  /// The smallest rectangle around them all.
  static void GetVirtualScreenRect(CRect* rect);

  static CMonitor FindPrimaryMonitor();
  /// The one that shares the most with it, or else the closest.
  static CMonitor FindNearestMonitor(const CRect& rect);
  static CMonitor FindNearestMonitor(CPoint point) { return FindNearestMonitor(CRect(point, {1, 1})); }
  static CMonitor FindNearestMonitor(const CWnd* window) { return FindNearestMonitor(CMonitor::RectOf(window)); }

  static BOOL IsOnAnyMonitor(const CRect& rect) { return FindNearestMonitor(rect).IsOnMonitor(rect); }
  static BOOL IsOnAnyMonitor(CPoint point) { return FindNearestMonitor(point).IsOnMonitor(point); }
  static BOOL IsOnAnyMonitor(const CWnd* window) { return IsOnAnyMonitor(CMonitor::RectOf(window)); }

 private:
  std::vector<MonitorInfo> monitors_;
};

}  // namespace dqv
