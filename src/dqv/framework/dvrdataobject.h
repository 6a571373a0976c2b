#pragma once

#include <memory>

#include "dqv/framework/dvrproperty.h"

namespace dqv {

/// The base of every record.
class DQV_API IDVRPropertyObject : public virtual IDVRObject,
                                   public virtual IDVRData,
                                   public IDVRPropertyHostImp<IDVRPropertyHost> {
 public:
  /// The record whose property this one was loaded for. No reference is held on it.
  virtual IDVRPropertyObject* GetParent() const { return parent_; }
  virtual void SetParent(IDVRPropertyObject* parent) { parent_ = parent; }

 private:
  IDVRPropertyObject* parent_ = nullptr;
};

/// Whole files, through the serializer of the framework module.
template <class Base>
class DQV_API IDVRDataImp : public virtual Base {
 public:
  static constexpr int kNoSerializer = -1;

  IDVRDataImp() = default;
  IDVRDataImp(const IDVRDataImp&) = delete;
  /// Each object keeps the stream that it loaded itself.
  IDVRDataImp& operator=(const IDVRDataImp& /*source*/) { return *this; }

  /// Both return 0, `kNoSerializer` or the serializer's own code. A failed load leaves the object as it was.
  int LoadFromFile(const char* path);
  int SaveToFile(const char* path);

 private:
  std::unique_ptr<IDVRStream> stream_;
};

extern template class IDVRDataImp<IDVRData>;

/// A scalar property is a value of the record's node. A list is the only child of a child named "NODE.PROPERTY".
/// Loading keeps whatever the node does not mention.
DQV_API void LoadProperties(IDVRPropertyObject& record, IDVRStream* node);
DQV_API void SaveProperties(IDVRPropertyObject& record, IDVRStream* node);

/// The child of `node` that holds the value of a list property, or null.
DQV_API IDVRStream* FindChildObject(IDVRStream* node, const char* propertyName);

/// Derive a record `T` from this and list its properties with the macros of dvrproperty.h.
template <class T>
class DQV_API CDVRDataObject : public CDVRObject<T, IDVRPropertyObject, 1>, public IDVRDataImp<IDVRData> {
 public:
  using Record = T;

  void Load(IDVRStream* node) override { LoadProperties(*this, node); }
  void Save(IDVRStream* node) override { SaveProperties(*this, node); }
};

}  // namespace dqv
