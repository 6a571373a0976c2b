#include "dqv/display/fscreendata.h"

#include "dqv/display/internal/monitors.h"

namespace dqv {

int CFScreenData::GetScreenCount() { return CMonitors::GetMonitorCount(); }

RECT CFScreenData::GetScreenRect(int index, int wantsWorkArea) {
  return CMonitors().GetMonitor(index).GetArea(wantsWorkArea);
}

}  // namespace dqv
