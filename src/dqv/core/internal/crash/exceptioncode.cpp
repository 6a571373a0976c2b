#include "dqv/core/internal/crash/exceptioncode.h"

#include <algorithm>
#include <cstring>

#include "dqv/core/internal/crash/registers.h"
#include "dqv/core/internal/crash/threads.h"

namespace dqv {
namespace {

constexpr DWORD kStackOverflow = 0xC00000FD;
constexpr DWORD kFatalExit = 0x40000015;

constexpr int kAnyCause = -1000;
constexpr int kNoSignal = -1;

struct Exception {
  DWORD code;
  const char* name;
  int signal = kNoSignal;
  int cause = kAnyCause;
};

// The first row that matches a signal counts.
constexpr Exception kExceptions[] = {
    {0xC0000005, "ACCESS_VIOLATION", SIGSEGV},
    {0x80000002, "DATATYPE_MISALIGNMENT", SIGBUS, BUS_ADRALN},
    {0xC0000006, "IN_PAGE_ERROR", SIGBUS},
    {0x80000004, "SINGLE_STEP", SIGTRAP, TRAP_TRACE},
    {0x80000003, "BREAKPOINT", SIGTRAP},
    {0xC0000096, "PRIV_INSTRUCTION", SIGILL, ILL_PRVOPC},
    {0xC000001D, "ILLEGAL_INSTRUCTION", SIGILL},
    {0xC0000094, "INT_DIVIDE_BY_ZERO", SIGFPE, FPE_INTDIV},
    {0xC0000095, "INT_OVERFLOW", SIGFPE, FPE_INTOVF},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED", SIGFPE, FPE_FLTSUB},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO", SIGFPE, FPE_FLTDIV},
    {0xC000008F, "FLT_INEXACT_RESULT", SIGFPE, FPE_FLTRES},
    {0xC0000091, "FLT_OVERFLOW", SIGFPE, FPE_FLTOVF},
    {0xC0000093, "FLT_UNDERFLOW", SIGFPE, FPE_FLTUND},
    {0xC0000090, "FLT_INVALID_OPERATION", SIGFPE},
    {kStackOverflow, "STACK_OVERFLOW"},
    // No signal stands for these.
    {0x80000001, "GUARD_PAGE"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC0000092, "FLT_STACK_CHECK"},
};

/// Between the stack pointer and the top of the stack an access fails only when the stack has run out.
bool IsStackOverflow(const ExceptionPointers& crash) {
  const int cause = crash.info->si_code;
  if (crash.info->si_signo != SIGSEGV || (cause != SEGV_MAPERR && cause != SEGV_ACCERR)) return false;
  const auto address = reinterpret_cast<std::uintptr_t>(crash.info->si_addr);
  return address != ProgramCounter(*crash.context) && address + kRedZone >= StackPointer(*crash.context) &&
         address < StackTop(*crash.context);
}

}  // namespace

DWORD ExceptionCodeOf(const ExceptionPointers& crash) {
  if (IsStackOverflow(crash)) return kStackOverflow;
  const Exception* found = std::ranges::find_if(kExceptions, [&](const Exception& exception) {
    return exception.signal == crash.info->si_signo &&
           (exception.cause == kAnyCause || exception.cause == crash.info->si_code);
  });
  return found != std::end(kExceptions) ? found->code : kFatalExit;
}

std::string_view GetExceptionString(DWORD code, int signal) {
  const Exception* found = std::ranges::find(kExceptions, code, &Exception::code);
  if (found != std::end(kExceptions)) return found->name;
  const char* words = sigdescr_np(signal);
  return words != nullptr ? words : "";
}

}  // namespace dqv
