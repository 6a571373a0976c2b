#include "dqv/platform/base/trace.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <utility>

#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {
namespace {

#ifdef NDEBUG
constexpr bool kIsDebugBuild = false;
#else
constexpr bool kIsDebugBuild = true;
#endif

struct Tracer {
  RecursiveMutex mutex;  // A sink may call code that traces.
  TraceSink sink GUARDED_BY(mutex);
};

// Set before the fork step is registered, and read by it in whichever thread forks.
constinit std::atomic<Tracer*> theTracer = nullptr;

Tracer& TheTracer() {
  // Never destroyed: static destructors and detached workers still trace while the process ends.
  static Tracer& tracer = []() -> Tracer& {
    theTracer = new Tracer;
    // A thread that the child of a fork does not have may have been inside the sink. The sink stays; the lock is not
    // taken before the fork, since a sink may take its time.
    pthread_atfork(nullptr, nullptr, [] { theTracer.load()->mutex.RenewInForkChild(); });
    return *theTracer.load();
  }();
  return tracer;
}

bool IsUnderDebugger() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("TracerPid:")) return ToInt(FieldAt(line, ':', 1)) != 0;
  }
  return false;
}

void WriteToStandardError(std::string_view text) {
  static const bool isWanted = kIsDebugBuild || IsUnderDebugger();
  if (!isWanted) return;
  const Utf8Text utf8 = AnsiToUtf8(text);
  std::fwrite(utf8.c_str(), 1, utf8.size(), stderr);
}

}  // namespace

TraceSink SetTraceSink(TraceSink sink) {
  Tracer& tracer = TheTracer();
  const MutexLock lock(tracer.mutex);
  return std::exchange(tracer.sink, std::move(sink));
}

void WriteTrace(std::string_view text) {
  Tracer& tracer = TheTracer();
  const MutexLock lock(tracer.mutex);
  if (tracer.sink) {
    tracer.sink(text);
  } else {
    WriteToStandardError(text);
  }
}

}  // namespace dqv
