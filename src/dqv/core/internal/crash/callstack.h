#pragma once

#include <cstdint>

#include "dqv/core/exceptionreport.h"
#include "dqv/core/internal/fixedsize.h"

namespace dqv {

struct StackFrame {
  std::uintptr_t programCounter = 0;
  std::uintptr_t stackPointer = 0;
  /// The address to look up. In a caller it lies just before the program counter, which has passed the call.
  std::uintptr_t instruction = 0;
};

/// Innermost first. An overflowed stack is cut short.
using CallStack = FixedList<StackFrame, 256>;

/// Called on the thread that crashed. Makes its own attempts, and keeps the frames that precede any damage.
void StackWalk(const ExceptionPointers& crash, CallStack& stack);

}  // namespace dqv
