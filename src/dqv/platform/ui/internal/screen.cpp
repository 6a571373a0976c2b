#include "dqv/platform/ui/internal/screen.h"

#include <atomic>

#include "dqv/platform/ui/internal/desktop.h"

namespace dqv {

std::vector<MonitorInfo> EnumDisplayMonitors() {
  Desktop* desktop = DesktopWithDisplay();
  return desktop != nullptr ? desktop->Monitors() : std::vector<MonitorInfo>();
}

int GetScreenDepth() {
  // A display keeps its depth for life, and asking is slow.
  static constinit std::atomic<int> known = 0;
  if (known == 0) {
    const std::vector<MonitorInfo> monitors = EnumDisplayMonitors();
    if (monitors.empty()) return 32;
    known = monitors.front().depth;
  }
  return known;
}

}  // namespace dqv
