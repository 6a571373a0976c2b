#pragma once

#include <string>

#include "dqv/platform/base/types.h"

namespace dqv {

/// ASCII letters and digits from the system's random source.
DQV_API std::string RandomText(std::size_t length);

}  // namespace dqv
