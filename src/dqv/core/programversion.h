#pragma once

#include "dqv/platform/base/types.h"

namespace dqv {

struct ProgramVersion {
  const char* productName = "";
  WORD major = 0;  ///< 0 marks the whole product as a beta.
  WORD minor = 0;
  WORD build = 0;
  WORD revision = 0;  ///< 1 to 99 number a beta; 100, 200 ... add the letter a, b ... to a release.
};

/// Names the program in its crash reports. The library does not define it; a program may:
///
///     const dqv::ProgramVersion dqv::g_programVersion{"Fleet Client", 2, 1, 3, 0};
DQV_API extern const ProgramVersion g_programVersion;

}  // namespace dqv
