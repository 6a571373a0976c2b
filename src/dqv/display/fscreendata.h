#pragma once

#include "dqv/platform/base/geometry.h"

namespace dqv {

/// The monitors as they are at each call; none without a display. Any thread may call.
class DQV_API CFScreenData {
 public:
  static int GetScreenCount();
  /// In the coordinates of the whole desktop; all zero when there is no such monitor. The work area lacks the panels.
  static RECT GetScreenRect(int index, int wantsWorkArea);
};

}  // namespace dqv
