#pragma once

#include "dqv/model/owninglist.h"
#include "dqv/platform/base/cstring.h"

namespace dqv {

class DQV_API CFDataManagerBase {
 public:
  const CString& GetId() const { return id_; }
  /// Replaces an earlier id, and does not check that the new one is free in the object's manager.
  void SetId(const CString& id) { id_ = id; }
  const CString& GetName() const { return name_; }
  void SetName(const CString& name) { name_ = name; }

 private:
  CString id_;
  CString name_;
};

/// Objects derived from `CFDataManagerBase`, in the order of their creation. The manager owns them, a copy of it holds
/// copies of them, and it can itself be the item of another. Searches are linear and exact. Belongs to one thread.
template <class T>
class DQV_API CFDataManager : public CFDataManagerBase {
 public:
  /// 0 when the id is taken.
  int Create(const CString& id, const CString& name) {
    if (IndexOf(id) >= 0) return 0;
    T* item = items_.Adopt(std::make_unique<T>());
    item->SetName(name);
    item->SetId(id);
    return 1;
  }

  void Delete(const CString& id) { items_.RemoveAt(IndexOf(id)); }
  /// From the last to the first.
  void DeleteAll() { items_.RemoveAll(); }

  int GetCount() const { return items_.GetCount(); }
  /// Null when there is no such item.
  T* GetData(const CString& id) { return items_[IndexOf(id)]; }
  const T* GetData(const CString& id) const { return items_[IndexOf(id)]; }
  T* GetDataByIndex(int index) { return items_[index]; }
  const T* GetDataByIndex(int index) const { return items_[index]; }

  std::vector<CString> GetIds() const {
    std::vector<CString> ids(GetCount());
    for (int index = 0; index < GetCount(); ++index) ids[index] = items_[index]->GetId();
    return ids;
  }

 private:
  int IndexOf(const CString& id) const {
    return items_.IndexOf([&](const T& item) { return item.GetId() == id; });
  }

  COwningList<T> items_;
};

}  // namespace dqv
