#include "dqv/store/qvdatainfo.h"

namespace dqv {

CQvDataInfo* CQvDataInfo::GetData() {
  static CQvDataInfo instance;
  return &instance;
}

CBaseDataInfo<SBaseDataInfo>* CQvDataInfo::GetDataList(EQvDataType kind) {
  switch (kind) {
    case EQvDataType_Group:
      return &m_dataGroup;
    case EQvDataType_Car:
      return &m_dataCar;
    case EQvDataType_Device:
      return &m_dataDevice;
    case EQvDataType_Hdd:
      return &m_dataHddGroup;
    case EQvDataType_Hdd_Item:
      return &m_dataHddItem;
    case EQvDataType_Folder:
      return &m_dataDirGroup;
    case EQvDataType_Folder_Item:
      return &m_dataDirItem;
    default:
      return nullptr;
  }
}

SBaseDataInfo* CQvDataInfo::GetData(const CString& sId, EQvDataType kind) {
  CBaseDataInfo<SBaseDataInfo>* table = GetDataList(kind);
  SBaseDataInfo* record = table != nullptr ? table->GetData(sId) : nullptr;
  return record == nullptr && kind == EQvDataType_Hdd_Item ? m_dataHddItemPc.GetData(sId) : record;
}

int CQvDataInfo::GetCarAndMainDvr(const CString& id, EQvDataType kind, SDataCarInfo*& car, SDataDeviceInfo*& dvr) {
  car = kind == EQvDataType_Car ? m_dataCar.GetData(id) : nullptr;
  dvr = kind == EQvDataType_Device ? m_dataDevice.GetData(id) : nullptr;
  if (dvr != nullptr) {
    car = static_cast<SDataCarInfo*>(dvr->parent);
  } else if (car != nullptr) {
    dvr = car->mainDvr;
  }
  return car != nullptr || dvr != nullptr;
}

EQvDataType CQvDataInfo::GetSonType(EQvDataType kind) {
  // Each of the three trees numbers its levels in a row.
  const auto next = static_cast<EQvDataType>(static_cast<unsigned>(kind) + 1);
  return GetTypeMain(kind) != EDataTypeMain_None && GetTypeMain(next) == GetTypeMain(kind) ? next : EQvDataType_None;
}

EDataTypeMain CQvDataInfo::GetTypeMain(EQvDataType kind) {
  if (kind >= EQvDataType_Group && kind <= EQvDataType_Channel) return EDataTypeMain_Device;
  if (kind >= EQvDataType_Hdd_Main && kind <= EQvDataType_Hdd_Item) return EDataTypeMain_Hdd;
  if (kind >= EQvDataType_Folder_Main && kind <= EQvDataType_Folder_Item) return EDataTypeMain_Folder;
  return EDataTypeMain_None;
}

void CQvDataInfo::SetDirDefault(SDataFileDvrGroup* folder) {
  if (folder == m_pDirDefault) return;
  if (m_pDirDefault != nullptr) m_pDirDefault->name = m_pDirDefault->sPath;
  if (folder != nullptr) folder->name = "* " + folder->sPath;
  m_pDirDefault = folder;
}

void CQvDataInfo::RefreshDir() { DataChangeBefore(EQvDataType_Folder, EQvDataCmdType_Refresh, ""); }

int CQvDataInfo::RefreshHdd() {
  DataChangeBefore(EQvDataType_Hdd, EQvDataCmdType_Refresh, "");
  return 1;
}

void CQvDataInfo::Test() {
  SDataGroupInfo group;
  CDataGroupInfo::InitData(group);
  group.sId = "Group";
  m_dataGroup.AddData(group);

  constexpr int kFirstSerial = 993;
  for (int serial = kFirstSerial; const char* carId : {"A1", "B1", "B2", "B3", "B4"}) {
    SDataCarInfo car;
    CDataCarInfo::InitData(car);
    car.sId = carId;
    car.parent = m_dataGroup.GetData(group.sId);
    m_dataCar.AddData(car);

    SDataDeviceInfo recorder;
    CDataDeviceInfo::InitData(recorder);
    recorder.sId = recorder.sIp = Formatted("dns:%05d", serial);
    recorder.nDevType = 123;
    recorder.nOnline = serial++ == kFirstSerial;
    recorder.parent = m_dataCar.GetData(car.sId);
    m_dataDevice.AddData(recorder);
  }
  m_strHddDefaultName = "HDD_";
}

}  // namespace dqv
