#include "dqv/store/converters.h"

#include <algorithm>

#include "dqv/platform/base/internal/escape.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

constexpr std::string_view kChannelColumn = "Name";
constexpr std::string_view kRightColumn = "Type";

void AppendRow(CString& table, std::string_view value) { (table += EscapeField(value, ",;")) += ';'; }

/// Visits one column of a table in the form of `CStringSplit`, which itself is too heavy to build for every recorder.
template <class Visit>
void ForEachRow(std::string_view table, std::string_view column, const Visit& visit) {
  const auto takeRow = [&] {
    const std::string_view row = FieldAt(table, ';', 0);
    table.remove_prefix(std::min(row.size() + 1, table.size()));
    return row;
  };
  const std::vector<std::string_view> header = Split(takeRow(), ',');
  const auto position = static_cast<std::size_t>(std::ranges::find(header, column) - header.begin());
  while (position < header.size() && !table.empty()) visit(UnescapeField(FieldAt(takeRow(), ',', position)));
}

CString ParentIdOf(const SBaseDataInfo& record) { return record.parent != nullptr ? record.parent->sId : CString(); }

template <class Object>
void WriteTreeNode(const SBaseDataInfo& record, Object& object) {
  object.SetId(record.sId);
  object.SetName(record.name);
  object.SetParentId(ParentIdOf(record));
}

template <class Object>
void ReadTreeNode(const Object& object, SBaseDataInfo& record, const CBaseDataInfo<SBaseDataInfo>& parents) {
  record.sId = object.GetId();
  record.name = object.GetName();
  record.parent = parents.Find(object.GetParentId());
}

}  // namespace

void WriteGroupInfoObject(const SDataGroupInfo& group, WSDataGroupInfo& object) {
  WriteTreeNode(group, object);
  object.SetType(group.type);
}

void ReadGroupInfoObject(const WSDataGroupInfo& object, SDataGroupInfo& group,
                         const CBaseDataInfo<SDataGroupInfo>& groups) {
  CDataGroupInfo::InitData(group);
  ReadTreeNode(object, group, groups);
  group.type = object.GetType();
}

void WriteCarInfoObject(const SDataCarInfo& car, WSDataCarInfo& object) {
  WriteTreeNode(car, object);
  object.SetType(car.type);
}

void ReadCarInfoObject(const WSDataCarInfo& object, SDataCarInfo& car, const CBaseDataInfo<SDataGroupInfo>& groups) {
  CDataCarInfo::InitData(car);
  ReadTreeNode(object, car, groups);
  car.type = object.GetType();
}

bool WriteDeviceInfoObject(const SDataDeviceInfo& recorder, WSDataDeviceInfo& object, const SecretBox& secrets) {
  std::optional<CString> key = secrets.Seal(recorder.sKey);
  if (!key) return false;
  WriteTreeNode(recorder, object);
  object.SetType(recorder.nDevType);
  object.SetIp(recorder.sIp);
  object.SetKey(std::move(*key));
  object.SetUser(recorder.sUser);
  object.SetServerIp(recorder.sServerIp);
  object.SetServerPort(recorder.nServerPort);
  object.SetPort(recorder.nPort);
  object.SetPortWeb(recorder.nWebPort);
  object.SetChannelCount(recorder.nChannelCount);
  object.SetMainCode(recorder.nMainCode);

  CString names = CString(kChannelColumn) + ';';
  for (int channel = 0; channel < std::min(recorder.nChannelCount, SDataDeviceInfo::kMostChannels); ++channel) {
    AppendRow(names, recorder.channels[channel].sName);
  }
  object.SetInfoEx(std::move(names));
  return true;
}

void ReadDeviceInfoObject(const WSDataDeviceInfo& object, SDataDeviceInfo& recorder,
                          const CBaseDataInfo<SDataCarInfo>& cars, const SecretBox& secrets) {
  CDataDeviceInfo::InitData(recorder);
  ReadTreeNode(object, recorder, cars);
  recorder.nDevType = object.GetType();
  recorder.sIp = object.GetIp();
  recorder.sServerIp = object.GetServerIp();
  recorder.nServerPort = object.GetServerPort();
  recorder.sUser = object.GetUser();
  recorder.sKey = secrets.Open(object.GetKey());
  recorder.nPort = object.GetPort();
  recorder.nWebPort = std::max(object.GetPortWeb(), 0);
  recorder.nChannelCount = object.GetChannelCount();
  recorder.nMainCode = object.GetMainCode();

  int channel = 0;
  ForEachRow(object.GetInfoEx(), kChannelColumn, [&](CString name) {
    if (channel < SDataDeviceInfo::kMostChannels) recorder.channels[channel++].sName = std::move(name);
  });
}

bool WriteUserItemObject(const CDataUserPermission& user, WSDataUserItem& object, const SecretBox& secrets) {
  std::optional<CString> key = secrets.Seal(user.GetKey());
  if (!key) return false;
  object.SetName(user.GetUserNameA());
  object.SetKey(std::move(*key));
  object.SetUserType(user.GetPermissionType());

  CString rights = CString(kRightColumn) + ';';
  for (const SDataUserPermission& right : user) {
    if (user.GetPermission(right.sId, "")) AppendRow(rights, right.sId);
  }
  object.SetData(std::move(rights));
  return true;
}

void LoadUserPermissionObjects(const WSDataUserItem& object, CDataUserManager& users, const SecretBox& secrets) {
  const CString name = object.GetName() == "Admin" ? "admin" : object.GetName();
  if (!users.Create(name, secrets.Open(object.GetKey()))) return;
  CDataUserPermission& user = *users.GetData(name);
  user.SetPermissionType(static_cast<EUserPermission>(object.GetUserType()));
  ForEachRow(object.GetData(), kRightColumn, [&](const CString& right) {
    if (!right.IsEmpty()) user.SetPermission(right, 1, "");
  });
}

void WriteFileDvrGroupObject(const SDataFileDvrGroup& folder, WSDataFileDvrGroup& object) {
  WriteTreeNode(folder, object);
  object.SetPath(folder.sPath);
}

void ReadFileDvrGroupObject(const WSDataFileDvrGroup& object, SDataFileDvrGroup& folder,
                            const CBaseDataInfo<SDataFileDvrGroup>& folders) {
  CDataFileDvrGroup::InitData(folder);
  ReadTreeNode(object, folder, folders);
  folder.sPath = object.GetPath();
}

void WriteFileDvrGroupItemObject(const SDataFileDvrGroupItem& item, WSDataFileDvrGroupItem& object) {
  object.SetId(item.sId);
  object.SetData(item.sData);
  object.SetParentId(ParentIdOf(item));
}

void ReadFileDvrGroupItemObject(const WSDataFileDvrGroupItem& object, SDataFileDvrGroupItem& item,
                                const CBaseDataInfo<SDataFileDvrGroup>& folders) {
  item.sId = object.GetId();
  item.sData = object.GetData();
  item.parent = folders.Find(object.GetParentId());
}

void WriteChannelGroupObject(const SDataChannelGroup& group, WSDataChannelGroup& object) {
  object.SetName(group.name);
  object.SetId(group.sId);
}

void ReadChannelGroupObject(const WSDataChannelGroup& object, SDataChannelGroup& group) {
  CDataChannelGroup::InitData(group);
  group.name = object.GetName();
  group.sId = object.GetId();
}

void WriteChannelGroupItemObject(const SDataChannelGroupItem& member, WSDataChannelInfo& object,
                                 const CString& prefix) {
  object.SetName(member.name);
  object.SetId(Formatted("%s_%s", prefix, member.sId));
}

void ReadChannelGroupItemObject(const WSDataChannelInfo& object, SDataChannelGroupItem& member, CString& prefix) {
  CDataChannelGroupItem::InitData(member);
  member.name = object.GetName();
  const CString id = object.GetId();
  const int underscore = id.Find('_');
  prefix = id.Left(underscore);
  member.sId = id.Mid(underscore + 1);
}

}  // namespace dqv
