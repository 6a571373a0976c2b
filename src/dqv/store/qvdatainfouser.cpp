// The central store's current user, and what that user keeps outside data.xml.

#include "dqv/model/internal/inisection.h"
#include "dqv/platform/base/internal/escape.h"
#include "dqv/platform/base/internal/profile.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/store/internal/userfile.h"
#include "dqv/store/qvdatainfo.h"

namespace dqv {
namespace {

constexpr const char* kMapFile = "Map2.xml";
constexpr const char* kClipSection = "ClipDir";
constexpr const char* kDiskSection = "HddDir";
constexpr int kLocalDiskData = 8;

/// The user's sections of that name read as one, since `WriteFolders` replaces them all with one.
std::vector<CString> ReadFolders(const char* section) {
  const CDataEnvironment& environment = *CDataEnvironment::GetData();
  const CFIniFile& programLayer = environment.GetProgramSettings();
  std::vector<CString> folders;
  ForEachIniEntry(
      environment.GetUserSettings().GetPathName(), section, [&](std::string_view key, std::string_view value) {
        const CString folder = value.empty() ? programLayer.GetDataString(section, CString(key), "") : CString(value);
        folders.push_back(UnescapeField(folder).MakeUpper());
      });
  if (!folders.empty()) return folders;

  CStringArray keys;
  programLayer.GetDataSection(section, keys);
  for (const CString& key : keys)
    folders.push_back(UnescapeField(programLayer.GetDataString(section, key, "")).MakeUpper());
  return folders;
}

ProfileValue FolderEntryAt(long index, const CString& path) { return {Formatted("D%d", index), EscapeIniValue(path)}; }

void WriteFolders(const char* section, const std::vector<ProfileValue>& entries) {
  const CString& path = CDataEnvironment::GetData()->GetUserSettings().GetPathName();
  TraceFailedSave(path, ReplaceProfileSection(path, section, entries));
}

void CheckMembers(CDataChannelGroupItem& members, CDataDeviceInfo& recorders) {
  for (const CString& memberId : members.GetKeys()) {
    CString recorderId;
    int channel = 0;
    CDataChannelGroupItem::GetDvrIdAndChannel(memberId, recorderId, channel);
    if (SDataDeviceInfo* recorder = recorders.GetData(recorderId); recorder == nullptr) {
      members.DeleteData(memberId);
    } else if (SDataChannelGroupItem* member = members.GetData(memberId)) {
      member->name = Formatted("%s_%d", CDataDeviceInfo::GetName(recorder), channel + 1L);
    }
  }
}

void DropUnknownSteps(CDataPatrolItem& patrol, const CDataChannelGroup& groups) {
  for (int step = patrol.GetCount() - 1; step >= 0; --step) {
    // One deletion can take several steps with it.
    if (step < patrol.GetCount() && groups.Find(patrol.GetChannelGroup(step)) == nullptr) {
      patrol.Delete(patrol.GetChannelGroup(step));
    }
  }
}

}  // namespace

void CQvDataInfo::InitData() {
  if (m_dataUser.GetCount() > 0) return;
  m_dataUser.Create("admin", CDataEnvironment::GetData()->GetProgramSettings().GetDataString("System", "AdminKey", ""));
  m_dataUser.GetData("admin")->SetPermissionType(EUserPermission_All);
}

int CQvDataInfo::SetUser(const CString& name) {
  InitData();
  CDataUserPermission* user = m_dataUser.GetData(name);
  if (user != nullptr) m_pCurrentUser = user;
  return user != nullptr;
}

int CQvDataInfo::GetUserPermission(const CString& name, const CString& sub) const {
  if (CDataEnvironment::GetData()->GetIsLocal() == 0) return 1;
  return m_pCurrentUser != nullptr && m_pCurrentUser->GetPermission(name, sub);
}

void CQvDataInfo::ClearData() {
  m_pCurrentUser = nullptr;
  m_dataUser.DeleteAll();
}

void CQvDataInfo::LoadUserData() {
  LoadUserData_Patrol();
  LoadUserData_Perssion();
  LoadUserData_ChannelGroup();
  LoadUserData_GroupItemPc();
  LoadUserData_Map2();
  InitUserData();
}

void CQvDataInfo::SaveUserData() {
  SaveUserData_Patrol();
  SaveUserData_Perssion();
  SaveUserData_ChannelGroup();
  SaveUserData_GroupItemPc();
}

void CQvDataInfo::InitUserData() {
  for (const SDataChannelGroup& group : m_dataChannelGroup) {
    if (group.pItems != nullptr) CheckMembers(*group.pItems, m_dataDevice);
  }
  for (const SDataPatrol& patrol : m_dataPatrol) {
    if (patrol.pPatrolItem != nullptr) DropUnknownSteps(*patrol.pPatrolItem, m_dataChannelGroup);
  }
}

void CQvDataInfo::LoadUserData_Patrol() { m_dataPatrol.Read(UserFile(kGroupFile)); }

void CQvDataInfo::SaveUserData_Patrol() { m_dataPatrol.Write(UserFile(kGroupFile)); }

void CQvDataInfo::LoadUserData_ChannelGroup() {
  for (const CString& path : ReadFolders(kClipSection)) m_dataDirGroup.AddData(path, EQvDataType_Folder);
  m_dataChannelGroup.ReadFile(UserFile(kGroupFile));
}

void CQvDataInfo::SaveUserData_ChannelGroup() {
  std::vector<ProfileValue> entries;
  for (long index = 0; const SDataFileDvrGroup& folder : m_dataDirGroup) {
    if (folder.dataType == EQvDataType_Folder && !folder.sPath.IsEmpty()) {
      entries.push_back(FolderEntryAt(index, folder.sPath));
    }
    ++index;
  }
  WriteFolders(kClipSection, entries);
  m_dataChannelGroup.WriteFile(UserFile(kGroupFile));
}

void CQvDataInfo::LoadUserData_GroupItemPc() {
  for (const CString& path : ReadFolders(kDiskSection)) {
    SDataFileDvrGroupItem item;
    item.sId = item.name = item.sData = path;
    item.dataType = EQvDataType_Hdd_Item;
    item.parent = m_dataHddGroupPc.GetDataByIndex(0);
    item.nData = kLocalDiskData;
    m_dataHddItemPc.AddData(item);
  }
}

void CQvDataInfo::SaveUserData_GroupItemPc() {
  std::vector<ProfileValue> entries;
  for (const SDataFileDvrGroupItem& item : m_dataHddItemPc) {
    entries.push_back(FolderEntryAt(std::ssize(entries), item.sData));
  }
  WriteFolders(kDiskSection, entries);
}

void CQvDataInfo::LoadUserData_Map2() { CDataMap2Manager::ReadFile(UserFile(kMapFile), this); }

void CQvDataInfo::SaveUserData_Map2() { CDataMap2Manager::WriteFile(UserFile(kMapFile), this); }

}  // namespace dqv
