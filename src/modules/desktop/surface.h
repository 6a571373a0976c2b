#pragma once

#include "dqv/platform/ui/internal/desktop.h"

namespace dqv {

/// Null without a display, and for a child whose parent has no surface.
std::unique_ptr<Surface> CreateWidgetSurface(const SurfaceRequest& request);

/// For tasks. Null when the window has no surface.
QWidget* WidgetOf(HWND window);

}  // namespace dqv
