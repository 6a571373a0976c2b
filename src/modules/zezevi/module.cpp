// ZEZEVI.CORE: the manager of all class libraries, and a library of its own with the XML serializer.

#include "dqv/framework/zezevi.h"
#include "xmlstream.h"

namespace dqv {
namespace {

// Keeps the list of libraries that others register with and walk, with this library's own entry in
// it from the start. GetFirstLIB and GetNextLIB take no position, so the walk is state of the
// manager that all callers share.
class Manager : public IZEZEVIMgr {
 public:
  Manager() {
    ownLibrary_.SetName("ZEZEVI.CORE");
    libraries_.Add(&ownLibrary_);
  }

  void UnregisterLIB(IZEZEVI* library) override { libraries_.Remove(library); }
  IZEZEVI* GetFirstLIB() override { return libraries_.First(); }
  IZEZEVI* GetNextLIB() override { return libraries_.Next(); }
  IZEZEVI* FindLIB(const char* name) const override { return libraries_.Find(name, &IZEZEVI::GetName); }
  int RegisterLIB(IZEZEVI* library) override { return libraries_.Add(library); }

  IDVRClassObject* SerializerClass() { return &serializerClass_; }

 private:
  IZEZEVIImp<IZEZEVI> ownLibrary_;
  // The class object is tied to ownLibrary_, which is declared first and so is constructed before
  // it and destroyed after it.
  IDVRClassObjectImp<XmlStream, IDVRClassObject> serializerClass_{"XmlStream", "IDVRStream", &ownLibrary_};
  WalkedList<IZEZEVI> libraries_;
};

Manager manager;

}  // namespace

IDVRClassObject* ClassObjectOf(const XmlStream* /*tag*/) { return manager.SerializerClass(); }

extern "C" DQV_API IZEZEVIMgr* DVRGetLIBMgr() { return &manager; }

}  // namespace dqv
