#pragma once

#include <cstdint>
#include <string_view>

#include "dqv/core/internal/crash/callstack.h"

struct backtrace_state;

namespace dqv {

struct Symbol {
  FixedText<1024> function;  ///< Demangled; empty when unknown.
  std::uintptr_t start = 0;
  std::string_view file;  ///< Empty when unknown. For inlined code, the place in `function` that called it.
  int line = 0;
};

/// The symbols and line numbers of the modules on a call stack, which must outlive it. Its memory is never given back.
class SymbolTable {
 public:
  explicit SymbolTable(const CallStack& stack);

  Symbol Find(std::uintptr_t address) const;

 private:
  backtrace_state* state_;
};

}  // namespace dqv
