#pragma once

#include <map>

#include "dqv/model/basedatainfo.h"
#include "dqv/model/owninglist.h"

namespace dqv {

/// With any value but `EUserPermission_All`, also one that has no name here, the user's single rights decide.
enum EUserPermission : int { EUserPermission_Unset = -1, EUserPermission_All = 1 };

/// One right of a user, keyed by its name.
struct SDataUserPermission : SBaseDataInfo {
  int nValue = 0;                 ///< Only 1 grants the right.
  std::map<CString, int> mapSub;  ///< The client's own.
};

/// A user, and the table of that user's rights.
class DQV_API CDataUserPermission : public CBaseDataInfo<SDataUserPermission> {
 public:
  using CBaseDataInfo::Init;
  void Init(const CString& user, const CString& key, EUserPermission type);

  CString GetUserNameA() const { return user_; }
  CString GetKey() const { return key_; }
  void SetKey(const CString& key) { key_ = key; }
  EUserPermission GetPermissionType() const { return type_; }
  void SetPermissionType(EUserPermission type);

  /// Whether the user has the right. `sub` is reserved here and below: pass the empty text.
  int GetPermission(const CString& name, const CString& sub) const;
  /// 1 when the right was new to the table, 0 when its value was replaced.
  int SetPermission(const CString& name, int value, const CString& sub);

  int GetCount() const { return static_cast<int>(CBaseDataInfo::GetCount()); }
  /// The right's name; empty outside the table.
  CString GetPermissionByIndex(int index) const;

 private:
  CString user_;
  CString key_;
  EUserPermission type_ = EUserPermission_Unset;
};

/// The users, in the order of their creation. Owns them, and a copy holds copies. Names are compared exactly. Belongs
/// to one thread.
class DQV_API CDataUserManager {
 public:
  /// 0 when the name is taken. The new user has no rights.
  int Create(const CString& user, const CString& key);
  int Delete(const CString& user) { return users_.RemoveAt(IndexOf(user)); }
  void DeleteAll() { users_.RemoveAll(); }

  int GetCount() const { return users_.GetCount(); }
  /// Null when there is no such user.
  CDataUserPermission* GetData(const CString& user) { return users_[IndexOf(user)]; }
  CDataUserPermission* GetDataByIndex(int index) { return users_[index]; }
  const CDataUserPermission* GetDataByIndex(int index) const { return users_[index]; }

 private:
  int IndexOf(const CString& user) const;

  COwningList<CDataUserPermission> users_;
};

/// The rights that a client offers for configuration: those that section [ConfigPermission] of the settings did not
/// switch off when the list was made.
class DQV_API CDataUserPermissionType {
 public:
  CDataUserPermissionType();

  int GetCount() const { return names_.GetCount(); }
  /// Empty outside the list.
  CString GetDataByIndex(int index) const { return index >= 0 && index < GetCount() ? names_[index] : CString(); }

 protected:
  void AddPermissionType(const CString& name);

 private:
  CStringArray names_;
};

}  // namespace dqv
