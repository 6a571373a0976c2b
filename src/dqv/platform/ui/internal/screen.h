#pragma once

#include <vector>

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/base/geometry.h"

namespace dqv {

/// Every device context has this resolution.
inline constexpr int kPixelsPerInch = 96;

struct MonitorInfo {
  CString name;
  CRect rect;
  CRect workArea;  ///< Without the panels.
  int depth = 0;
  bool isPrimary = false;
};

// Any thread may call these.

/// As they are now, the primary one first; none without a display.
DQV_API std::vector<MonitorInfo> EnumDisplayMonitors();

/// The bits a pixel of the primary monitor; 32 without a display.
DQV_API int GetScreenDepth();

}  // namespace dqv
