#pragma once

// The base of the reflective object framework, in which data.xml is loaded and saved. Nothing in the framework is
// locked: an object and everything it holds belong to one thread.

#include <atomic>
#include <memory>
#include <typeinfo>

#include "dqv/platform/base/types.h"

namespace dqv {

class IDVRObject;
class IDVRStream;
class IZEZEVI;

/// Inherited virtually, so that an object can be deleted through any of its interfaces.
class DQV_API IDVRInterface {
 public:
  virtual ~IDVRInterface() = default;
};

/// Names a class and makes its instances.
class DQV_API IDVRClassObject {
 public:
  /// The caller holds the one reference. Null when memory runs out.
  virtual IDVRObject* CreateInstance() = 0;
  /// One shared instance, which nobody releases.
  virtual IDVRObject* GetPrototype() = 0;
  virtual IZEZEVI* GetLIB() const = 0;
  virtual const char* GetName() const = 0;
  virtual const char* GetAlias() const = 0;

 protected:
  ~IDVRClassObject() = default;
};

class DQV_API IDVRObject {
 public:
  /// The id of an object that no list has numbered.
  static constexpr int kNoId = -1;

  virtual IDVRClassObject* GetClassObject() const = 0;
  virtual int GetObjectId() const = 0;
  virtual void SetObjectId(int id) = 0;
  /// Takes everything but the reference count. A source that is null or of another class changes nothing.
  virtual void CopyFrom(IDVRObject* source) = 0;
  /// The caller holds the copy's one reference.
  virtual IDVRObject* Clone() = 0;
  virtual void AddRef() = 0;
  /// Returns the references left; the last one deletes the object.
  virtual int Release() = 0;
  virtual int GetRefCount() const = 0;
  virtual ~IDVRObject() = default;
};

/// Something that is stored in a stream node.
class DQV_API IDVRData : public virtual IDVRInterface {
 public:
  virtual void Load(IDVRStream* node) = 0;
  virtual void Save(IDVRStream* node) = 0;
};

struct ReleaseObject {
  void operator()(IDVRObject* object) const { object->Release(); }
};

/// Holds one reference.
template <class T>
using ObjectPtr = std::unique_ptr<T, ReleaseObject>;

/// Null when the object is null or no `T`.
template <class T>
T* DVRObjectCast(IDVRObject* object) {
  // A full search of these class graphs is slow, and nearly every object is of exactly the class asked for.
  if (object != nullptr && &typeid(*object) == &typeid(T)) return static_cast<T*>(dynamic_cast<void*>(object));
  return dynamic_cast<T*>(object);
}

template <class T>
void DVRObjectCast(IDVRObject* object, T** result) {
  *result = DVRObjectCast<T>(object);
}

/// Counts the times that an object which had an id got another. It tells a list when it can no longer trust what it
/// knows about the order of its items' ids.
DQV_API inline std::atomic<unsigned> renumberingCount = 0;

/// `IDVRObject` for the class `T`, born with `N` references. `ClassObjectOf(const T*)` must name its class object.
template <class T, class Base, int N>
class DQV_API CDVRObject : public virtual Base {
 public:
  CDVRObject() = default;
  CDVRObject(const CDVRObject&) = delete;
  CDVRObject& operator=(const CDVRObject& source) {
    Base::operator=(source);
    CDVRObject::SetObjectId(source.id_);
    return *this;
  }

  IDVRClassObject* GetClassObject() const override { return ClassObjectOf(static_cast<const T*>(nullptr)); }
  int GetObjectId() const override { return id_; }
  void SetObjectId(int id) override {
    if (id_ != IDVRObject::kNoId && id_ != id) ++renumberingCount;
    id_ = id;
  }

  void CopyFrom(IDVRObject* source) override {
    const T* other = DVRObjectCast<T>(source);
    if (other != nullptr && other != this) static_cast<T&>(*this) = *other;
  }
  IDVRObject* Clone() override {
    auto copy = std::make_unique<T>();
    copy->CopyFrom(this);
    return copy.release();
  }

  void AddRef() override { ++references_; }
  int Release() override {
    --references_;
    if (const int left = GetRefCount(); left > 0) return left;
    delete this;
    return 0;
  }
  int GetRefCount() const override { return references_; }

 private:
  int id_ = IDVRObject::kNoId;
  int references_ = N;
};

}  // namespace dqv
