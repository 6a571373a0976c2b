#pragma once

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "support/scratchfolder.h"

namespace dqv {

/// Each target defines this, and has its seeds in corpus/NAME.
static void Fuzz(std::string_view input);

/// For what must hold whatever the input is.
inline void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace dqv

/// libFuzzer keeps a failing input only for the signals that nobody handles yet. The crash reporter hands the others on
/// to the sanitizer, which tells libFuzzer.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  for (const int signal : {SIGABRT, SIGILL}) {
    const struct sigaction unhandled {};
    sigaction(signal, &unhandled, nullptr);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dqv::Fuzz({reinterpret_cast<const char*>(data), size});
  return 0;
}
