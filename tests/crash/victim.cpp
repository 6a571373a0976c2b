// Crashes in the way that its first argument names.

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <atomic>
#include <cfenv>
#include <latch>
#include <map>

#include "dqv/DQvPublicData.h"

const dqv::ProgramVersion dqv::g_programVersion{"Victim", 2, 1, 3, 200};

namespace victim {

using namespace std::chrono_literals;

int* volatile nowhere = nullptr;
volatile int zero = 0;
volatile int result = 0;

void WriteToNull(int value) { *nowhere = value; }

void Recurse(int depth) {
  volatile char frame[200] = {};
  if (depth >= zero) Recurse(depth + 1 + frame[0]);
}

void CallNull() { reinterpret_cast<void (*)()>(nowhere)(); }

void Crash() { WriteToNull(1); }

std::atomic<int> waiting = 0;

[[noreturn]] void WaitForever() {
  ++waiting;
  while (true) std::this_thread::sleep_for(1ms);
}

/// Returns once the thread is running.
void StartBystander(const std::function<void()>& work) {
  static std::atomic<int> running = 0;
  const int before = running;
  dqv::StartThread([work] {
    ++running;
    work();
  }).detach();
  while (running == before) std::this_thread::yield();
}

void CrashOnTwoThreads() {
  static std::atomic<int> ready = 0;
  const auto crash = [] {
    for (++ready; ready < 2;) continue;
    Crash();
  };
  StartBystander(crash);
  crash();
}

/// `malloc_stats` prints while it holds the lock, which the allocator takes only when there are several threads.
void CrashInsideAllocator() {
  StartBystander(WaitForever);
  const auto write = [](void*, const char*, std::size_t) -> ssize_t { return Crash(), 0; };
  stderr = fopencookie(nullptr, "w", {nullptr, write, nullptr, nullptr});
  setvbuf(stderr, nullptr, _IONBF, 0);
  malloc_stats();
}

void CrashWhileLoaderIsLocked() {
  static std::latch locked(1);
  StartBystander([] {
    dl_iterate_phdr([](dl_phdr_info*, std::size_t, void*) -> int { locked.count_down(), WaitForever(); }, nullptr);
  });
  locked.wait();
  Crash();
}

/// While another thread holds the loader's lock, as one that opens or closes a library does for a moment, and after a
/// library was opened, which has a sanitizer read the list of modules again.
void CrashWhileLoaderIsBusy() {
  static std::latch locked(1);
  StartBystander([] {
    dlopen(DQV_LOADED_MODULE, RTLD_NOW);
    dl_iterate_phdr(
        [](dl_phdr_info*, std::size_t, void*) -> int {
          locked.count_down();
          while (access("victim.rpt", F_OK) != 0) std::this_thread::sleep_for(50us);
          return 1;
        },
        nullptr);
  });
  locked.wait();
  Crash();
}

void CrashWhileTimeZoneIsLocked() {
  const std::time_t now = 0;
  localtime_r(&now, reinterpret_cast<std::tm*>(nowhere + 1));
}

void CrashWithSmashedStack() {
  static_cast<void**>(__builtin_frame_address(0))[1] = nowhere + 1;
  WriteToNull(1);
}

void CrashWithoutDescriptors() {
  const rlimit few{32, 32};
  setrlimit(RLIMIT_NOFILE, &few);
  while (open("/", O_PATH) >= 0) continue;
  Crash();
}

void ReadBeyondFile() {
  result = *static_cast<int*>(mmap(nullptr, 1, PROT_READ, MAP_SHARED, memfd_create("empty", 0), 0));
}

void DivideReal() {
  feenableexcept(FE_DIVBYZERO);
  result = static_cast<int>(1.0 / zero);
}

/// Says so if it still runs when the report has been begun.
void WatchForReport() {
  while (access("victim.rpt", F_OK) != 0) std::this_thread::sleep_for(50us);
  std::fputs("still running\n", stderr);
}

void CrashAmongDeafThreads() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  StartBystander(WatchForReport);
  pthread_sigmask(SIG_UNBLOCK, &all, nullptr);
  Crash();
}

/// On a worker and inside the library, among other threads, with a secret in the heap.
void CrashInCompany() {
  static std::vector<std::string> secrets;
  for (const std::size_t size : {100, 1 << 20}) {
    // Byte by byte, so that no wide register holds a copy that could be saved on a stack.
    volatile char* secret = secrets.emplace_back(size, ' ').data();
    for (int at = 0; at < 100; ++at) secret[at] = '#';
  }
  for (int count = 0; count < 20; ++count) StartBystander(WaitForever);
  while (waiting < 20) std::this_thread::yield();
  StartBystander(WatchForReport);
  dqv::StartThread([] {
    dqv::SetTraceSink([](std::string_view) { Crash(); });
    dqv::WriteTrace("boom");
  }).join();
}

void CrashInOwnHandler() {
  struct sigaction action {};
  action.sa_flags = SA_SIGINFO;
  action.sa_sigaction = [](int, siginfo_t* info, void* context) {
    const dqv::ExceptionPointers crash{info, static_cast<ucontext_t*>(context)};
    dqv::CExceptionReport::UnhandledExceptionFilter(&crash);
  };
  sigaction(SIGSEGV, &action, nullptr);
  Crash();
}

const std::map<std::string, void (*)()> kWays = {
    {"null", Crash},
    {"null_call", CallNull},
    {"overflow", [] { Recurse(0); }},
    {"worker_overflow", [] { dqv::StartThread([] { Recurse(0); }).join(); }},
    {"two_threads", CrashOnTwoThreads},
    {"allocator_lock", CrashInsideAllocator},
    {"loader_lock", CrashWhileLoaderIsLocked},
    {"loader_busy", CrashWhileLoaderIsBusy},
    {"time_zone_lock", CrashWhileTimeZoneIsLocked},
    {"smashed_stack", CrashWithSmashedStack},
    {"no_descriptors", CrashWithoutDescriptors},
    {"beyond_file", ReadBeyondFile},
    {"divide", [] { result = 7 / zero; }},
    {"divide_real", DivideReal},
    {"illegal", [] { __builtin_trap(); }},
    {"breakpoint", [] { raise(SIGTRAP); }},
    {"uncaught", [] { throw std::runtime_error("uncaught"); }},
    {"own_handler", CrashInOwnHandler},
    {"no_pointers", [] { dqv::CExceptionReport::UnhandledExceptionFilter(nullptr); }},
    {"deaf_threads", CrashAmongDeafThreads},
    {"company", CrashInCompany},
};

}  // namespace victim

int main(int /*argc*/, char** argv) { victim::kWays.at(argv[1])(); }
