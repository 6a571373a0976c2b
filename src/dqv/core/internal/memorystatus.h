#pragma once

// Safe during a crash.

#include <cstdint>

#include "dqv/core/internal/fixedsize.h"

namespace dqv {

/// In KB; 0 when the system does not tell.
struct PhysicalMemory {
  std::uint64_t total = 0;
  std::uint64_t available = 0;

  int PercentUsed() const { return total <= available ? 0 : static_cast<int>((total - available) * 100 / total); }
};

PhysicalMemory ReadPhysicalMemory(const char* table = "/proc/meminfo");

/// The text of `CMemoryInfo::GetMemoryInfo`.
FixedText<319> MemoryText();

}  // namespace dqv
