#pragma once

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dqv::Fuzz({reinterpret_cast<const char*>(data), size});
  return 0;
}
