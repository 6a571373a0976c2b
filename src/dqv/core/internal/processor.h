#pragma once

// Safe during a crash.

#include "dqv/core/internal/fixedsize.h"
#include "dqv/core/systeminfo.h"

namespace dqv {

DQV_API ProcessorRecord ReadProcessor(const char* table = "/proc/cpuinfo");

DQV_API FixedText<255> ProcessorText(const ProcessorRecord& processor);

}  // namespace dqv
