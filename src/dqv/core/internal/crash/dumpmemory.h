#pragma once

#include <cstdint>
#include <span>

namespace dqv {

struct MemoryRange {
  std::uintptr_t start = 0;
  std::size_t size = 0;
};

/// What a debugger needs for the backtraces: the stacks, and the means to find and identify the modules. Of the heap
/// that is only the loader's list. Called once; makes its own attempts.
std::span<const MemoryRange> ChooseMemoryToDump();

}  // namespace dqv
