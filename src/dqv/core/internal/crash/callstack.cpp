#include "dqv/core/internal/crash/callstack.h"

#include <unwind.h>

#include "dqv/core/internal/crash/attempt.h"
#include "dqv/core/internal/crash/registers.h"

namespace dqv {
namespace {

struct Walk {
  CallStack& stack;
  bool isPastHandler = false;
};

/// The unwinder starts here in the handler, so it first meets frames of ours and then the one that is known already.
_Unwind_Reason_Code AddCaller(_Unwind_Context* unwound, void* argument) {
  Walk& walk = *static_cast<Walk*>(argument);
  int wasInterrupted = 0;
  const std::uintptr_t counter = _Unwind_GetIPInfo(unwound, &wasInterrupted);
  if (!walk.isPastHandler) {
    walk.isPastHandler = _Unwind_GetCFA(unwound) == std::prev(walk.stack.end())->stackPointer;
  } else if (counter != 0) {
    walk.stack.Add({counter, _Unwind_GetCFA(unwound), wasInterrupted != 0 ? counter : counter - 1});
  }
  return walk.stack.IsFull() ? _URC_END_OF_STACK : _URC_NO_REASON;
}

void AddInterruptedFrame(const ucontext_t& context, CallStack& stack) {
  stack.Add({ProgramCounter(context), StackPointer(context), ProgramCounter(context)});
}

/// As after a call through a null or stale pointer.
bool HasLeftTheCode(const ExceptionPointers& crash) {
  return crash.info->si_signo == SIGSEGV &&
         reinterpret_cast<std::uintptr_t>(crash.info->si_addr) == ProgramCounter(*crash.context);
}

}  // namespace

void StackWalk(const ExceptionPointers& crash, CallStack& stack) {
  ucontext_t& context = *crash.context;
  const mcontext_t registers = context.uc_mcontext;
  AddInterruptedFrame(context, stack);
  Attempt([&] {
    // The unwinder finds no way on from such an address. It reads this very context, so we take that step for it.
    if (HasLeftTheCode(crash)) {
      UndoCall(context);
      AddInterruptedFrame(context, stack);
    }
    Walk walk{stack};
    _Unwind_Backtrace(AddCaller, &walk);
  });
  context.uc_mcontext = registers;
}

}  // namespace dqv
