#pragma once

#include <cstring>

#include "dqv/framework/classregistry.h"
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

/// A new object of the class that a node of a file names, with the caller's one reference; null for an unknown class.
/// The class is the name after its last ".", so that "X.WSDataGroupInfo" is a `WSDataGroupInfo`.
inline IDVRObject* CreateNamedObject(const char* nodeName) {
  const char* dot = std::strrchr(nodeName, '.');
  return CreateObject(dot != nullptr ? dot + 1 : nodeName, nullptr, IZEZEVI::kByName);
}

}  // namespace dqv
