#pragma once

// Safe during a crash.

#include "dqv/core/internal/fixedsize.h"
#include "dqv/core/programversion.h"

namespace dqv {

DQV_API FixedText<255> VersionText(const ProgramVersion& version);

/// Empty when the program does not define `g_programVersion`.
FixedText<255> RunningProgramVersionText();

}  // namespace dqv
