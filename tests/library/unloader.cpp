// A client that links neither the library nor its platform layer: loads the library, unloads it, and tells whether it
// left the process as it found it. Each line of its output names one thing that was left behind.

#include <dlfcn.h>
#include <link.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};

void OwnHandler(int /*signal*/) {}

bool IsLoaded(const char* path) {
  const auto compare = [](dl_phdr_info* info, std::size_t /*size*/, void* wanted) {
    return std::strcmp(info->dlpi_name, static_cast<const char*>(wanted)) == 0 ? 1 : 0;
  };
  return dl_iterate_phdr(compare, const_cast<char*>(path)) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* const library = argv[1];
  for (const int signal : kFatalSignals) std::signal(signal, OwnHandler);

  for (int round = 0; round < 2; ++round) {
    void* handle = dlopen(library, RTLD_NOW);
    if (handle == nullptr) {
      std::printf("not loaded: %s\n", dlerror());
      return 1;
    }
    if (dlclose(handle) != 0) std::printf("not closed: %s\n", dlerror());
    if (IsLoaded(library) || dlopen(library, RTLD_NOW | RTLD_NOLOAD) != nullptr) std::printf("still mapped\n");
    for (const int signal : kFatalSignals) {
      struct sigaction action {};
      sigaction(signal, nullptr, &action);
      if (action.sa_handler != OwnHandler) std::printf("signal %d kept\n", signal);
    }
  }
  return 0;
}
