#include "dqv/core/internal/crash/signals.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

// Every sanitizer's run-time library defines this.
extern "C" [[gnu::weak, gnu::visibility("default")]] void __sanitizer_set_report_path(const char* path);
extern "C" [[gnu::weak, gnu::visibility("default")]] void __tsan_ignore_thread_begin();

namespace dqv {
namespace {

constexpr int kCrashStatus = 255;

// The C library passes changes of user id between threads with this signal, and so lets nobody block or handle it.
constexpr int kReservedSignal = 33;

struct KernelAction {
  SignalHandler handler = nullptr;
  unsigned long flags = 0;
  void* restorer = nullptr;
  std::uint64_t mask = 0;
};

constinit std::array<KernelAction, NSIG> sanitizerActions;

/// `sigaction` without the C library or a sanitizer in between.
bool ExchangeKernelAction(int signal, const KernelAction* action, KernelAction* earlier) {
  return syscall(SYS_rt_sigaction, signal, action, earlier, sizeof(KernelAction::mask)) == 0;
}

bool IsUnderSanitizer() { return &__sanitizer_set_report_path != nullptr; }

}  // namespace

struct sigaction InstallHandler(int signal, SignalHandler handler) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  std::memset(&action.sa_mask, 0xFF, sizeof action.sa_mask);  // sigfillset leaves out the reserved signal.
  struct sigaction earlier {};
  sigaction(signal, &action, &earlier);
  return earlier;
}

int InstallUnblockableHandler(SignalHandler handler) {
  InstallHandler(SIGRTMAX, handler);
  // A sanitizer has to see the signal, so that it can hold it back while the thread has one of its locks.
  KernelAction action;
  const bool isCopied = !IsUnderSanitizer() && ExchangeKernelAction(SIGRTMAX, nullptr, &action) &&
                        ExchangeKernelAction(kReservedSignal, &action, nullptr);
  return isCopied ? kReservedSignal : SIGRTMAX;
}

bool MayHaveArrivedLate() {
  stack_t stack{};
  return IsUnderSanitizer() && sigaltstack(nullptr, &stack) == 0 && (stack.ss_flags & SS_ONSTACK) == 0;
}

void HideFromThreadSanitizer() {
  if (&__tsan_ignore_thread_begin != nullptr) __tsan_ignore_thread_begin();
}

void RememberSanitizerHandlers() {
  if (!IsUnderSanitizer()) return;
  for (const int signal : kFatalSignals) ExchangeKernelAction(signal, nullptr, &sanitizerActions[signal]);
}

bool HandOnToSanitizer(const siginfo_t& info) {
  const KernelAction& action = sanitizerActions[info.si_signo];
  if (action.handler == nullptr || (action.flags & SA_SIGINFO) == 0) return false;
  sigset_t untilReturn;
  sigemptyset(&untilReturn);
  sigaddset(&untilReturn, info.si_signo);
  pthread_sigmask(SIG_BLOCK, &untilReturn, nullptr);
  return ExchangeKernelAction(info.si_signo, &action, nullptr) &&
         syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), info.si_signo, &info) == 0;
}

void EndProcess() {
  // In `_exit` the sanitizers would wait for the stopped threads.
  while (true) syscall(SYS_exit_group, kCrashStatus);
}

}  // namespace dqv
