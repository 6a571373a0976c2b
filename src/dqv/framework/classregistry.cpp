#include "dqv/framework/classregistry.h"

#include "dqv/platform/base/internal/module.h"

namespace dqv {
namespace {

/// Built by the first class object, and so destroyed after the last.
class Registry {
 public:
  static Registry& Instance() {
    static Registry registry;
    return registry;
  }

  IZEZEVIMgr* Manager() const { return getManager_ != nullptr ? getManager_() : nullptr; }
  IZEZEVI* Local() { return &local_; }

 private:
  Registry() {
    if (IZEZEVIMgr* manager = Manager()) {
      manager->RegisterLIB(&local_);
    } else {
      getManager_ = nullptr;
      module_ = {};
    }
  }
  ~Registry() {
    if (IZEZEVIMgr* manager = Manager()) manager->UnregisterLIB(&local_);
  }

  Module module_ = Module::OpenQuietly("ZEZEVI.CORE");
  IZEZEVIMgr* (*getManager_)() = module_.Find<IZEZEVIMgr*()>("DVRGetLIBMgr");
  IZEZEVIImp<IZEZEVI> local_;
};

}  // namespace

IZEZEVIMgr* GetLIBMgr() { return Registry::Instance().Manager(); }

IZEZEVI* GetLocalLIB() { return Registry::Instance().Local(); }

IDVRClassObject* FindClassObject(const char* className, const char* libraryName, int selector) {
  if (libraryName == nullptr) {
    if (IDVRClassObject* own = GetLocalLIB()->FindClass(className, IZEZEVI::kByName)) return own;
  }
  IZEZEVIMgr* manager = GetLIBMgr();
  if (manager == nullptr) return nullptr;
  if (libraryName != nullptr) {
    const IZEZEVI* library = manager->FindLIB(libraryName);
    return library != nullptr ? library->FindClass(className, selector) : nullptr;
  }
  for (const IZEZEVI* library = manager->GetFirstLIB(); library != nullptr; library = manager->GetNextLIB()) {
    if (IDVRClassObject* found = library->FindClass(className, selector)) return found;
  }
  return nullptr;
}

IDVRObject* CreateObject(const char* className, const char* libraryName, int selector) {
  IDVRClassObject* classObject = FindClassObject(className, libraryName, selector);
  return classObject != nullptr ? classObject->CreateInstance() : nullptr;
}

}  // namespace dqv
