#pragma once

// An operating system in the words of the usage analytics. The texts are UTF-8.

#include <string>

#include "dqv/core/internal/osversion.h"

namespace dqv {

/// On Linux, the distribution.
DQV_API std::string GetOsName(const OsVersion& version);
/// On Linux, the distribution's version. Empty when there is nothing to tell.
DQV_API std::string GetOsEdition(const OsVersion& version);

}  // namespace dqv
