#pragma once

#include <ucontext.h>

#include <csignal>

#include "dqv/platform/base/types.h"

namespace dqv {

/// What a signal handler is told about a crash.
struct ExceptionPointers {
  siginfo_t* info = nullptr;
  ucontext_t* context = nullptr;
};

/// The crash reporter; see docs/crash-reports.md. The library has one from load to unload, and clients need no other.
/// It takes over the fatal signals, and gives them back to their earlier handlers when it is destroyed.
class DQV_API CExceptionReport {
 public:
  static constexpr long kContinueSearch = 0;
  static constexpr long kExecuteHandler = 1;

  CExceptionReport();
  CExceptionReport(const CExceptionReport&) = delete;
  CExceptionReport& operator=(const CExceptionReport&) = delete;
  ~CExceptionReport();

  /// Stops the other threads, writes the report and the dump, and ends the process with status 255. A program that
  /// installs a handler of its own can call this from it, on the thread that crashed.
  ///
  /// Returns `kExecuteHandler` at once when an earlier crash is being reported, which will end the process. Returns
  /// `kContinueSearch`, with both files written and the other threads let go, when a sanitizer has its own report to
  /// add, which it does as soon as the handler returns.
  static long UnhandledExceptionFilter(const ExceptionPointers* crash);
};

}  // namespace dqv
