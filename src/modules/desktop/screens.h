#pragma once

#include "dqv/platform/ui/internal/screen.h"

namespace dqv {

/// A task for the application's thread.
std::vector<MonitorInfo> ListMonitors();

}  // namespace dqv
