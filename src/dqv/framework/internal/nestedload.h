#pragma once

#include "dqv/framework/dvrobject.h"

namespace dqv {

/// Loads an object found inside another. A file decides how deep that goes, so far below any real depth the object is
/// left empty instead.
inline void LoadNested(IDVRData& object, IDVRStream* node) {
  constexpr int kDeepest = 64;
  static constinit thread_local int depth = 0;
  if (depth >= kDeepest) return;
  ++depth;
  const std::unique_ptr<int, void (*)(int*)> leave(&depth, [](int* level) { --*level; });
  object.Load(node);
}

}  // namespace dqv
