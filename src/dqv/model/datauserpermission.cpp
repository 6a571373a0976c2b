/*
 * Holds users with their single rights, and the list of rights that can be configured. A user's
 * type is asked first, and the table of rights decides only when the type does not grant
 * everything. Users are found by exact name, and the list of configurable rights is filtered once,
 * by the settings, on construction.
 */
#include "dqv/model/datauserpermission.h"

#include "dqv/core/constants.h"
#include "dqv/core/dataenvironment.h"
#include "dqv/core/fsystemapi.h"

namespace dqv {
namespace {

constexpr int kGranted = 1;

/// Positions in `g_strCommandNames`: live view, playback, clips, snapshots, camera control and configuration.
constexpr int kCommandsThatNeedARight[] = {9, 11, 12, 13, 14, 15};

}  // namespace

void CDataUserPermission::Init(const CString& user, const CString& key, EUserPermission type) {
  user_ = user;
  key_ = key;
  type_ = type;
}

void CDataUserPermission::SetPermissionType(EUserPermission type) {
  CFSystemApi::Trace("\nDQvPublicData: SetPermissionType %s, %d ", user_, type);
  type_ = type;
}

int CDataUserPermission::GetPermission(const CString& name, const CString& /*sub*/) const {
  // This comes before the search, so a right stored as 0 is still granted to such a user. For
  // others, an unknown name counts as refused.
  if (type_ == EUserPermission_All) return 1;
  const SDataUserPermission* right = Find(name);
  return right != nullptr && right->nValue == kGranted;
}

int CDataUserPermission::SetPermission(const CString& name, int value, const CString& sub) {
  if (SDataUserPermission* stored = GetData(name)) {
    if (sub.IsEmpty()) stored->nValue = value;
    return 0;
  }
  SDataUserPermission right;
  right.sId = name;
  right.nValue = value;
  return AddData(right);
}

CString CDataUserPermission::GetPermissionByIndex(int index) const {
  const SDataUserPermission* right = GetDataByIndex(index);
  return right != nullptr ? right->sId : CString();
}

int CDataUserManager::Create(const CString& user, const CString& key) {
  if (IndexOf(user) >= 0) return 0;
  // The unset type leaves every decision to the table, which is still empty.
  users_.Adopt(std::make_unique<CDataUserPermission>())->Init(user, key, EUserPermission_Unset);
  return 1;
}

int CDataUserManager::IndexOf(const CString& user) const {
  // A negative result means no match, and `GetData` and `Delete` hand it straight to the list.
  return users_.IndexOf([&](const CDataUserPermission& other) { return other.GetUserNameA() == user; });
}

CDataUserPermissionType::CDataUserPermissionType() {
  // The numbers are positions, so reordering `g_strCommandNames` would change which rights are
  // offered.
  for (const int command : kCommandsThatNeedARight) AddPermissionType(g_strCommandNames[command]);
}

void CDataUserPermissionType::AddPermissionType(const CString& name) {
  // A right without a setting defaults to 1 and is offered; only the exact text 0 leaves it out.
  if (CDataEnvironment::GetData()->GetIniData("ConfigPermission", name, "1") != "0") names_.Add(name);
}

}  // namespace dqv
