#pragma once

// Everything in this folder runs in a process that has crashed and whose other threads were stopped wherever they
// happened to be. It must not allocate, throw, trace or take a lock.

#include <array>
#include <csignal>

namespace dqv {

inline constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};

using SignalHandler = void (*)(int signal, siginfo_t* info, void* context);

/// The handler runs on the thread's signal stack with every signal blocked. Returns the action that it replaces.
struct sigaction InstallHandler(int signal, SignalHandler handler);

/// Installs the handler for a signal that reaches even the threads which block all signals, and returns that signal.
int InstallUnblockableHandler(SignalHandler handler);

/// True when a sanitizer may have held back the signal that the running handler serves: it passes such a signal on
/// once the thread has left the sanitizer's code, with the registers of the moment the signal came, which no longer
/// match the stack. A signal that the kernel delivered to the signal stack comes with current registers.
bool MayHaveArrivedLate();

/// Has a thread sanitizer overlook what the calling thread reads and writes from now on. The report reads what the
/// stopped threads left, the loader's list of modules among it, without their locks; a report of that would need the
/// loader's lock, which one of them may hold.
void HideFromThreadSanitizer();

/// Notes which fatal signals a sanitizer watches. Called at load, before our handlers are installed.
void RememberSanitizerHandlers();

/// Has the signal arrive again, at the sanitizer, as soon as the running handler returns. False when none watches it.
bool HandOnToSanitizer(const siginfo_t& info);

/// With status 255, and without running any more of the program's code.
[[noreturn]] void EndProcess();

}  // namespace dqv
