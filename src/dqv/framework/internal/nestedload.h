#pragma once

#include <cstring>
#include <string>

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

/// The class that a node of a file names is the name after its last ".", so that "X.WSDataGroupInfo" is a
/// `WSDataGroupInfo`.
inline const char* ClassNameOf(const char* nodeName) {
  const char* dot = std::strrchr(nodeName, '.');
  return dot != nullptr ? dot + 1 : nodeName;
}

/// A new object of the class that a node names, with the caller's one reference; null for an unknown class.
inline IDVRObject* CreateNamedObject(const char* nodeName) {
  return CreateObject(ClassNameOf(nodeName), nullptr, IZEZEVI::kByName);
}

/// `CreateNamedObject` for the nodes of one list, which nearly all name the same class: the search by name runs only
/// when the name changes. No class may come or go while it is in use.
class NamedObjectMaker {
 public:
  IDVRObject* Create(const char* nodeName) {
    const char* name = ClassNameOf(nodeName);
    if (name != lastName_) {
      lastName_ = name;
      classObject_ = FindClassObject(name, nullptr, IZEZEVI::kByName);
    }
    return classObject_ != nullptr ? classObject_->CreateInstance() : nullptr;
  }

 private:
  std::string lastName_;
  IDVRClassObject* classObject_ = nullptr;
};

}  // namespace dqv
