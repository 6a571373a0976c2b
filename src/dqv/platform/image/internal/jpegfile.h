#pragma once

#include <string_view>

#include "dqv/platform/image/pixmap.h"

namespace dqv {

/// Null for anything but a JPEG file, and for one that is cut, damaged or too large.
Pixmap DecodeJpeg(std::string_view file);

}  // namespace dqv
