// The central store and data.xml.

#include <cerrno>
#include <string_view>

#include "dqv/core/constants.h"
#include "dqv/core/fsystemapi.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/trace.h"
#include "dqv/store/converters.h"
#include "dqv/store/internal/parentorder.h"
#include "dqv/store/internal/userfile.h"
#include "dqv/store/qvdatainfo.h"

namespace dqv {
namespace {

constexpr const char* kFileName = "data.xml";

CString LocalDataFile() { return CDataEnvironment::GetData()->GetPathConfigMain() + kFileName; }

/// Read and write must agree, or the fleet is saved where it is never read again.
CString FleetFile() { return CDataEnvironment::GetData()->GetIsLocal() != 0 ? LocalDataFile() : UserFile(kFileName); }

/// What the serializer answers for a file that it could not read, as against one that it could not parse.
constexpr int kUnreadableFile = 1;

/// Tells a fleet's file from one of another kind, which may parse as well.
class LoadedData : public WQvData {
 public:
  void Load(IDVRStream* node) override {
    isFleet_ = node != nullptr && std::string_view(node->GetName()) == GetClassObject()->GetName();
    WQvData::Load(node);
  }
  bool IsFleet() const { return isFleet_; }

 private:
  bool isFleet_ = false;
};

/// The root, with null lists where the file gave none, and why it did not load: 0 when it did or is missing, -1 when
/// it is damaged, else the reason why it could not be read.
ObjectPtr<WQvData> LoadDataFile(const CString& path, int& failure) {
  LoadedData loaded;
  failure = 0;
  if (CFSystemApi::FindFile(path)) {
    errno = 0;
    const int result = loaded.LoadFromFile(path);
    // A list that a file leaves out is an empty one: older clients and scripts write only what they have. Success is
    // not noted: the fleet and the users are loaded apart, and one must not clear the other's failure.
    if (result == kUnreadableFile) {
      failure = errno != 0 ? errno : EIO;
      NoteUnreadFile(path, failure);
    } else if (result != 0 || !loaded.IsFleet()) {
      failure = -1;
      NoteLoadResult(path, false);
    }
  }
  // The copy shares the lists, but not the parsed file, whose memory the records are about to need.
  return ObjectPtr<WQvData>(DVRObjectCast<WQvData>(loaded.Clone()));
}

template <class Item>
std::vector<const Item*> ItemsOf(const CDVRObjectList<Item, IDVRObjectList>* list) {
  std::vector<const Item*> items;
  for (int index = 0; list != nullptr && index < list->GetCount(); ++index) {
    if (const Item* item = list->GetItemAt(index)) items.push_back(item);
  }
  return items;
}

/// Empties the list and shows each of its items of class `Item` to `visit`, in their order, deleting each right after
/// its visit, so that the records made from a large list need no memory of their own.
template <class Item, class Visit>
void ConsumeItems(CDVRObjectList<Item, IDVRObjectList>* list, const Visit& visit) {
  if (list == nullptr) return;
  for (std::unique_ptr<IDVRObject>& item : list->TakeAll()) {
    if (const Item* object = DVRObjectCast<Item>(item.get())) visit(*object);
    item.reset();
  }
}

void AddRoot(CDataFileDvrGroup& table, const char* id, EQvDataType kind) {
  SDataFileDvrGroup root;
  root.sId = id;
  root.dataType = kind;
  table.AddData(root);
}

void AddAutomaticGroup(CDataGroupInfo& groups) {
  SDataGroupInfo group;
  CDataGroupInfo::InitData(group);
  group.sId = g_strGroupAutoId;
  group.name = "Auto";
  group.type = 1;
  groups.AddData(group);
}

void AddGroups(const std::vector<const WSDataGroupInfo*>& objects, CDataGroupInfo& groups) {
  std::vector<TreeLink> links;
  links.reserve(objects.size());
  for (const WSDataGroupInfo* object : objects) links.push_back({object->GetId(), object->GetParentId()});
  SDataGroupInfo group;
  for (const std::size_t position : ParentsFirst(links)) {
    ReadGroupInfoObject(*objects[position], group, groups);
    groups.AddData(group);
  }
}

bool IsAutomaticGroup(const SBaseDataInfo* record) {
  return record != nullptr && record->dataType <= EQvDataType_Group &&
         static_cast<const SDataGroupInfo*>(record)->type != 0;
}

bool IsSaved(const SDataGroupInfo& group) { return group.type == 0; }
bool IsSaved(const SDataCarInfo& car) { return car.extra == 0 || !IsAutomaticGroup(car.parent); }
bool IsSaved(const SDataDeviceInfo& recorder) {
  return recorder.nAutoData == 0 || recorder.parent == nullptr || !IsAutomaticGroup(recorder.parent->parent);
}

template <class Item>
Item& Append(CDVRObjectList<Item, IDVRObjectList>* list) {
  auto* item = new Item;
  list->Insert(item, IDVRObjectList::kAtEnd);
  return *item;
}

template <class List>
ObjectPtr<List> NewList() {
  return ObjectPtr<List>(new List);
}

/// False when a password cannot be sealed.
bool FillRoot(WQvData& root, const CQvDataInfo& store) {
  // Handed over, so that the root releases them.
  root.Groups.SetObject(NewList<WCDataGroupInfo>().get());
  root.Cars.SetObject(NewList<WCDataCarInfo>().get());
  root.Devices.SetObject(NewList<WCDataDeviceInfo>().get());
  root.HddItem.SetObject(NewList<WCDataFileDvrGroupItem>().get());
  root.HddGroup.SetObject(NewList<WCDataFileDvrGroup>().get());
  root.UserItem.SetObject(NewList<WCDataUserItem>().get());

  for (const SDataGroupInfo& group : store.m_dataGroup) {
    if (IsSaved(group)) WriteGroupInfoObject(group, Append(root.GetGroups()));
  }
  for (const SDataCarInfo& car : store.m_dataCar) {
    if (IsSaved(car)) WriteCarInfoObject(car, Append(root.GetCars()));
  }
  const SecretBox secrets;
  for (const SDataDeviceInfo& recorder : store.m_dataDevice) {
    if (IsSaved(recorder) && !WriteDeviceInfoObject(recorder, Append(root.GetDevices()), secrets)) return false;
  }
  for (int index = 0; index < store.m_dataUser.GetCount(); ++index) {
    if (!WriteUserItemObject(*store.m_dataUser.GetDataByIndex(index), Append(root.GetUserItem()), secrets))
      return false;
  }
  return true;
}

}  // namespace

void CQvDataInfo::ReadData() { ReadData(FleetFile()); }

void CQvDataInfo::ReadData(const CString& path) {
  AddRoot(m_dataDirGroup, "EQvDataType_Folder_Main", EQvDataType_Folder_Main);
  AddRoot(m_dataHddGroupPc, "Sys_Hdd_Local", EQvDataType_Hdd);
  if (CDataEnvironment::GetData()->GetIniData("Config", "UserDlgConfigVideo", 1) == 1) {
    AddRoot(m_dataDirGroup, "EQvDataType_Folder_Record", EQvDataType_Folder_Record);
  }

  int failure = 0;
  const ObjectPtr<WQvData> root = LoadDataFile(path, failure);
  // Without their recorders the channel groups are about to lose every member.
  if (failure > 0) {
    NoteUnreadFile(UserFile(kGroupFile), failure);
  } else if (failure < 0) {
    NoteLoadResult(UserFile(kGroupFile), false);
  }
  AddGroups(ItemsOf(root->GetGroups()), m_dataGroup);
  // Into the process's store, not necessarily this one: the client keeps what it finds by itself under this group,
  // and only in the store that it shows. A store that reads for some other purpose gets no group of its own, and its
  // cars that name the group find no parent.
  AddAutomaticGroup(GetData()->m_dataGroup);

  SDataCarInfo car;
  ConsumeItems(root->GetCars(), [&](const WSDataCarInfo& object) {
    ReadCarInfoObject(object, car, m_dataGroup);
    m_dataCar.AddData(car);
  });

  const SecretBox secrets;
  SDataDeviceInfo recorder;
  ConsumeItems(root->GetDevices(), [&](const WSDataDeviceInfo& object) {
    ReadDeviceInfoObject(object, recorder, m_dataCar, secrets);
    if (recorder.parent != nullptr) {
      m_dataDevice.AddData(recorder);
    } else {
      DebugTrace("\nQv_DQvPublicData: parentId = Null %s ", object.GetParentId());
    }
  });
}

void CQvDataInfo::LoadUserPerssion() {
  int failure = 0;
  const ObjectPtr<WQvData> root = LoadDataFile(LocalDataFile(), failure);
  const SecretBox secrets;
  for (const WSDataUserItem* object : ItemsOf(root->GetUserItem())) {
    LoadUserPermissionObjects(*object, m_dataUser, secrets);
  }
  InitData();
}

void CQvDataInfo::WriteData() {
  WriteData(FleetFile());
  SaveUserData_Map2();
}

void CQvDataInfo::WriteData(const CString& path) {
  WQvData root;
  if (!FillRoot(root, *this)) {
    CFSystemApi::Trace("\nQv_File: cannot save %s: there is no key to seal the passwords ", path);
  } else if (const int result = root.SaveToFile(path); result == WQvData::kNoSerializer) {
    CFSystemApi::Trace("\nQv_File: cannot save %s: the module that writes it is not loaded ", path);
  } else {
    TraceFailedSave(path, result == 0);
  }
}

}  // namespace dqv
