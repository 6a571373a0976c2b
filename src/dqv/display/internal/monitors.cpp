#include "dqv/display/internal/monitors.h"

#include <algorithm>
#include <cmath>

namespace dqv {
namespace {

/// The distance between the two; for two that overlap, the area that they share as a negative number.
double Remoteness(const CRect& a, const CRect& b) {
  const double gapX = 1.0 * std::max(a.left, b.left) - std::min(a.right, b.right);
  const double gapY = 1.0 * std::max(a.top, b.top) - std::min(a.bottom, b.bottom);
  return gapX < 0 && gapY < 0 ? -gapX * gapY : std::hypot(std::max(gapX, 0.0), std::max(gapY, 0.0));
}

}  // namespace

CMonitors::CMonitors() : monitors_(EnumDisplayMonitors()) {}

CMonitor CMonitors::GetMonitor(int index) const {
  return index >= 0 && index < std::ssize(monitors_) ? CMonitor(monitors_[index]) : CMonitor();
}

int CMonitors::GetMonitorCount() { return static_cast<int>(EnumDisplayMonitors().size()); }

BOOL CMonitors::IsSameDisplayFormat() {
  const std::vector<MonitorInfo> monitors = EnumDisplayMonitors();
  return std::ranges::adjacent_find(monitors, std::not_equal_to(), &MonitorInfo::depth) == monitors.end();
}

BOOL CMonitors::IsMonitorHandle(HMONITOR handle) {
  return handle != nullptr && std::ranges::count(EnumDisplayMonitors(), handle, HandleOf) > 0;
}

void CMonitors::GetVirtualScreenRect(CRect* rect) {
  const std::vector<MonitorInfo> monitors = EnumDisplayMonitors();
  *rect = monitors.empty() ? CRect() : monitors.front().rect;
  for (const MonitorInfo& monitor : monitors) {
    *rect = {std::min(rect->left, monitor.rect.left), std::min(rect->top, monitor.rect.top),
             std::max(rect->right, monitor.rect.right), std::max(rect->bottom, monitor.rect.bottom)};
  }
}

CMonitor CMonitors::FindPrimaryMonitor() {
  const std::vector<MonitorInfo> monitors = EnumDisplayMonitors();
  const auto primary = std::ranges::find(monitors, true, &MonitorInfo::isPrimary);
  return primary != monitors.end() ? CMonitor(*primary) : CMonitor();
}

CMonitor CMonitors::FindNearestMonitor(const CRect& rect) {
  const std::vector<MonitorInfo> monitors = EnumDisplayMonitors();
  const auto nearest = std::ranges::min_element(
      monitors, {}, [&](const MonitorInfo& monitor) { return Remoteness(monitor.rect, rect); });
  return nearest != monitors.end() ? CMonitor(*nearest) : CMonitor();
}

}  // namespace dqv
