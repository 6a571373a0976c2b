#pragma once

#include <memory>
#include <vector>

#include "dqv/framework/dvrobject.h"

namespace dqv {

/// Objects in order, each numbered by the list. It owns them outright: whatever leaves the list is deleted, however
/// many references it has. A miss gives null or 0.
class DQV_API IDVRObjectList : public virtual IDVRInterface {
 public:
  static constexpr int kAtEnd = -1;

  /// Puts the object before the item whose id is `beforeId`, or at the end, and returns its index. It keeps an id above
  /// all that a non-empty list has given, and otherwise gets the next. -1 when that id is taken, as for an object that
  /// is in the list already; the list then does not take the object.
  virtual int Insert(IDVRObject* object, int beforeId) = 0;
  /// Only answers whether the index is in the list; nothing changes, and the caller keeps the object.
  virtual int SetAt(int index, IDVRObject* object) = 0;
  virtual int Remove(IDVRObject* object) = 0;
  virtual int RemoveAt(int index) = 0;
  virtual IDVRObject* GetAt(int index) const = 0;
  virtual int RemoveByObjectId(int id) = 0;
  virtual IDVRObject* FindByObjectId(int id) const = 0;
  virtual int GetCount() const = 0;
  /// Also restarts the numbering.
  virtual void RemoveAll() = 0;
};

template <class Base>
class DQV_API IDVRObjectListImp : public Base {
 public:
  IDVRObjectListImp() = default;
  IDVRObjectListImp(const IDVRObjectListImp&) = delete;
  /// Clones the items that the source shows, with their ids.
  IDVRObjectListImp& operator=(const IDVRObjectListImp& source);

  int Insert(IDVRObject* object, int beforeId) override;
  int SetAt(int index, IDVRObject* /*object*/) override { return HasIndex(index); }
  int Remove(IDVRObject* object) override;
  int RemoveAt(int index) override;
  IDVRObject* GetAt(int index) const override;
  int RemoveByObjectId(int id) override { return RemoveAt(IndexOfId(id)); }
  IDVRObject* FindByObjectId(int id) const override { return IDVRObjectListImp::GetAt(IndexOfId(id)); }
  int GetCount() const override { return static_cast<int>(items_.size()); }
  void RemoveAll() override;

  /// Empties the list as `RemoveAll` does, but hands its items over in their order instead of deleting them.
  std::vector<std::unique_ptr<IDVRObject>> TakeAll();

 protected:
  /// `asItem` gives an object's data when it is of the list's item class, else null.
  using ItemCast = IDVRData* (*)(IDVRObject*);
  void LoadItems(IDVRStream* node, ItemCast asItem);
  void SaveItems(IDVRStream* node, ItemCast asItem) const;

 private:
  bool HasIndex(int index) const { return index >= 0 && index < IDVRObjectListImp::GetCount(); }
  int IndexOfId(int id) const;
  bool AreIdsAscending() const;

  std::vector<std::unique_ptr<IDVRObject>> items_;
  int highestId_ = IDVRObject::kNoId;
  // Ids normally ascend, which lets a search bisect. This is what was true at that `renumberingCount`.
  mutable bool areIdsAscending_ = true;
  mutable unsigned checkedAt_ = 0;
};

extern template class IDVRObjectListImp<IDVRObjectList>;

/// A list that shows and saves only items of class `T`, though it counts any that it was given.
template <class T, class Base>
class DQV_API CDVRObjectList : public IDVRObjectListImp<Base>, public virtual IDVRData {
  using Untyped = IDVRObjectListImp<Base>;

 public:
  virtual T* GetItemAt(int index) const { return DVRObjectCast<T>(Untyped::GetAt(index)); }
  virtual T* FindItem(int id) const { return DVRObjectCast<T>(Untyped::FindByObjectId(id)); }
  IDVRObject* GetAt(int index) const override { return GetItemAt(index); }
  IDVRObject* FindByObjectId(int id) const override { return FindItem(id); }

  /// Replaces the content by one item for each child that names a class; they are numbered from 0.
  void Load(IDVRStream* node) override { this->LoadItems(node, AsItem); }
  void Save(IDVRStream* node) override { this->SaveItems(node, AsItem); }

 private:
  static IDVRData* AsItem(IDVRObject* object) { return DVRObjectCast<T>(object); }
};

}  // namespace dqv
