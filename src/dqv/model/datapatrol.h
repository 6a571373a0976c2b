#pragma once

#include "dqv/model/basedatainfo.h"

namespace dqv {

/// A tour over channel groups, each shown for the step time. A group may be visited more than once.
class DQV_API CDataPatrolItem {
 public:
  void Create(const CString& name) { name_ = name; }
  CString GetName() const { return name_; }
  CString GetId() const { return name_; }

  void SetTimer(int time) { stepTime_ = time; }
  int GetTimer() const { return stepTime_; }

  void AddData(const CString& groupId) { groupIds_.push_back(groupId); }
  /// Removes every visit to the group. Always 1.
  int Delete(const CString& groupId);
  void Clear() { groupIds_.clear(); }

  int GetCount() const { return static_cast<int>(groupIds_.size()); }
  /// Empty outside the list.
  CString GetChannelGroup(int index) const { return index >= 0 && index < GetCount() ? groupIds_[index] : CString(); }

 private:
  CString name_;
  int stepTime_ = 60;
  std::vector<CString> groupIds_;
};

struct SDataPatrol : SBaseDataInfo {
  /// Owned by the table, for as long as the patrol is stored.
  CDataPatrolItem* pPatrolItem = nullptr;
};

/// A copied patrol has a tour of its own.
template <>
struct DQV_API RecordObjects<SDataPatrol> {
  static std::shared_ptr<void> CopyFor(SDataPatrol& copy, const SDataPatrol& original);
};

/// A user's patrols, keyed by name.
class DQV_API CDataPatrol : public CBaseDataInfo<SDataPatrol> {
 public:
  /// The new, empty tour. Null when the name is taken.
  CDataPatrolItem* AddData(const CString& name);

  /// Null when there is no such patrol.
  CDataPatrolItem* GetDataEx(const CString& name) const { return TourOf(Find(name)); }
  CDataPatrolItem* GetDataExByIndex(int index) const { return TourOf(GetDataByIndex(index)); }
  int GetCount() const { return static_cast<int>(CBaseDataInfo::GetCount()); }

  /// Adds the patrols in section [Patrol] of an INI file whose names are new.
  void Read(const CString& path);
  /// Replaces that section in one save.
  void Write(const CString& path) const;

 private:
  using CBaseDataInfo::AddData;
  using CBaseDataInfo::Read;
  using CBaseDataInfo::Write;

  static CDataPatrolItem* TourOf(const SDataPatrol* patrol) { return patrol ? patrol->pPatrolItem : nullptr; }
};

}  // namespace dqv
