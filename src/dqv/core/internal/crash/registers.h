#pragma once

// All that the crash reporter knows about the processor.

#include <elf.h>
#include <sys/user.h>
#include <ucontext.h>

#include <cstdint>

#ifndef __x86_64__
#error "The crash reporter needs this processor's registers described here."
#endif

namespace dqv {

inline constexpr Elf64_Half kElfMachine = EM_X86_64;

/// A function may keep this many bytes below the stack pointer.
inline constexpr std::uintptr_t kRedZone = 128;

inline std::uintptr_t ProgramCounter(const ucontext_t& context) { return context.uc_mcontext.gregs[REG_RIP]; }
inline std::uintptr_t StackPointer(const ucontext_t& context) { return context.uc_mcontext.gregs[REG_RSP]; }

/// Steps back from a function's first instruction into the call that led there.
inline void UndoCall(ucontext_t& context) {
  context.uc_mcontext.gregs[REG_RIP] = *reinterpret_cast<const greg_t*>(StackPointer(context)) - 1;
  context.uc_mcontext.gregs[REG_RSP] += sizeof(greg_t);
}

/// In the order of a core file.
inline user_regs_struct CoreRegisters(const ucontext_t& context, std::uintptr_t threadPointer) {
  const auto value = [&](int name) { return static_cast<unsigned long long>(context.uc_mcontext.gregs[name]); };
  user_regs_struct core{};
  core.rax = value(REG_RAX);
  core.rbx = value(REG_RBX);
  core.rcx = value(REG_RCX);
  core.rdx = value(REG_RDX);
  core.rsi = value(REG_RSI);
  core.rdi = value(REG_RDI);
  core.rbp = value(REG_RBP);
  core.rsp = value(REG_RSP);
  core.r8 = value(REG_R8);
  core.r9 = value(REG_R9);
  core.r10 = value(REG_R10);
  core.r11 = value(REG_R11);
  core.r12 = value(REG_R12);
  core.r13 = value(REG_R13);
  core.r14 = value(REG_R14);
  core.r15 = value(REG_R15);
  core.rip = value(REG_RIP);
  core.eflags = value(REG_EFL);
  core.cs = value(REG_CSGSFS) & 0xFFFF;
  core.fs_base = threadPointer;
  return core;
}

}  // namespace dqv
