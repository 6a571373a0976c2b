#pragma once

#include <csignal>

namespace dqv {

/// Writes an ELF core file of the stopped threads. Called after `ReadMemoryMap`. Makes its own attempts.
void writeMiniDump(int file, const siginfo_t& info);

}  // namespace dqv
