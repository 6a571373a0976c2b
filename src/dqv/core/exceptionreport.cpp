#include "dqv/core/exceptionreport.h"

#include <atomic>

#include "dqv/core/internal/crash/attempt.h"
#include "dqv/core/internal/crash/crashfiles.h"
#include "dqv/core/internal/crash/memorymap.h"
#include "dqv/core/internal/crash/minidump.h"
#include "dqv/core/internal/crash/report.h"
#include "dqv/core/internal/crash/signals.h"
#include "dqv/core/internal/crash/threads.h"
#include "dqv/platform/base/thread.h"

namespace dqv {
namespace {

// Nothing here has a constructor or a destructor, which could run on the wrong side of the reporter's own.
std::array<struct sigaction, NSIG> earlierHandlers;
SignalStack* loadingThreadStack = nullptr;
int reporters = 0;
std::atomic<pid_t> reportingThread = 0;

void WriteFiles(const ExceptionPointers& crash) {
  Attempt(MakeRoomForFiles);
  Attempt([&] { SuspendThreads(*crash.context); });

  Descriptor report;
  Attempt([&] { report = CreateCrashFile("rpt"); });
  if (!report.IsOpen()) return;
  Descriptor dump;
  Attempt([&] { dump = CreateCrashFile("dmp"); });

  Attempt(ReadMemoryMap);
  CreateReport(report.Get(), crash);
  Attempt([&] { fsync(report.Get()); });
  if (dump.IsOpen()) {
    writeMiniDump(dump.Get(), *crash.info);
    Attempt([&] { fsync(dump.Get()); });
  }
}

void OnFatalSignal(int /*signal*/, siginfo_t* info, void* context) {
  const ExceptionPointers crash{info, static_cast<ucontext_t*>(context)};
  if (CExceptionReport::UnhandledExceptionFilter(&crash) == CExceptionReport::kExecuteHandler) {
    StopThisThread(*crash.context);
  }
}

}  // namespace

CExceptionReport::CExceptionReport() {
  if (reporters++ > 0) return;
  RememberProgramPath();
  RememberTimeZone();
  RememberSanitizerHandlers();
  loadingThreadStack = new SignalStack;
  for (const int signal : kFatalSignals) earlierHandlers[signal] = InstallHandler(signal, OnFatalSignal);
}

CExceptionReport::~CExceptionReport() {
  if (--reporters > 0) return;
  for (const int signal : kFatalSignals) sigaction(signal, &earlierHandlers[signal], nullptr);
  delete loadingThreadStack;
}

long CExceptionReport::UnhandledExceptionFilter(const ExceptionPointers* crash) {
  if (pid_t nobody = 0; !reportingThread.compare_exchange_strong(nobody, gettid())) return kExecuteHandler;
  HideFromThreadSanitizer();

  // Without a crash to describe, the files describe the caller.
  siginfo_t noInfo{};
  ucontext_t here{};
  if (crash == nullptr) getcontext(&here);
  const ExceptionPointers pointers = crash != nullptr ? *crash : ExceptionPointers{&noInfo, &here};

  BeginAttempts();
  WriteFiles(pointers);
  if (!HandOnToSanitizer(*pointers.info)) EndProcess();
  // The sanitizer's report may need a lock that a stopped thread holds, such as the loader's.
  ResumeThreads();
  return kContinueSearch;
}

}  // namespace dqv
