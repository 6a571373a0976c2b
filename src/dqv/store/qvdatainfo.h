#pragma once

#include <array>

#include "dqv/model/datachannelgroup.h"
#include "dqv/model/datadeviceinfo.h"
#include "dqv/model/datafiledvrgroup.h"
#include "dqv/model/datagroupinfo.h"
#include "dqv/model/datamap2layerinfo.h"
#include "dqv/model/datamap2manager.h"
#include "dqv/model/datamap2overlayinfo.h"
#include "dqv/model/datapatrol.h"
#include "dqv/model/datauserpermission.h"
#include "dqv/store/qvdatainfosubject.h"

namespace dqv {

/// The central store: every table of the data model, and the files that hold them. It belongs to the client's
/// thread; recorder workers only `Inspect` the recorder table.
///
/// After `CDataEnvironment::Init` a client calls `ReadData`, `LoadUserPerssion`, `SetUser` and `LoadUserData`, works on
/// the tables, and ends with `WriteData` and `SaveUserData`. Loading adds to what is there. A save that fails leaves
/// the earlier file whole, and a file that could not be loaded is set aside before it is replaced.
class DQV_API CQvDataInfo : public CQvDataInfoSubject {
 public:
  /// The one store of the process, empty at first.
  static CQvDataInfo* GetData();

  CQvDataInfo() = default;
  /// A copy's records would still point at the parents in this store.
  CQvDataInfo(const CQvDataInfo&) = delete;
  CQvDataInfo& operator=(const CQvDataInfo&) = delete;

  /// The table of groups, cars, recorders, disk groups, disk items, folders or folder items; null for any other kind.
  /// The tables of the local computer are not among them.
  CBaseDataInfo<SBaseDataInfo>* GetDataList(EQvDataType kind);
  /// Searches that table, and for a disk item the local computer's too. Null when there is no such record.
  SBaseDataInfo* GetData(const CString& sId, EQvDataType kind);
  /// A recorder with its car, or a car with its main recorder, which may be null. 0, with both null, for an unknown id
  /// and for any other kind.
  int GetCarAndMainDvr(const CString& id, EQvDataType kind, SDataCarInfo*& car, SDataDeviceInfo*& dvr);

  static EQvDataType GetSonType(EQvDataType kind);
  static EDataTypeMain GetTypeMain(EQvDataType kind);
  static void InitData(SBaseDataInfo& record) { record = {}; }

  /// Marks a clip folder by a star in its name, and unmarks the previous one. Pass null before deleting that folder.
  void SetDirDefault(SDataFileDvrGroup* folder);
  SDataFileDvrGroup* GetDirDefault() const { return m_pDirDefault; }
  void SetHddDefaultName(const CString& name) { m_strHddDefaultName = name; }
  void SetIsCanEditData(int canEdit) { m_bCanEditData = canEdit; }
  int GetIsCanEditData() const { return m_bCanEditData; }

  /// Announce, through `DataChangeBefore`, that the folders or disks are to be listed again. Nobody can refuse.
  void RefreshDir();
  int RefreshHdd();
  /// Recorders and maps are always current, so these have nothing to announce.
  void RefreshDvr() {}
  void RefreshMap2() {}

  /// Adds a sample fleet of five cars.
  void Test();

  /// Adds the folder roots, the automatic group, and the groups, cars and recorders of data.xml. That file lies in the
  /// configuration folder in local mode (`GetIsLocal` not 0), and otherwise in the user's. A recorder without a car is
  /// dropped.
  void ReadData();
  /// Saves the fleet, except what is automatic, and the users in the data.xml that `ReadData` reads, and then the map.
  void WriteData();
  /// Saves only the map.
  void WriteData2() { SaveUserData_Map2(); }

  /// Adds the users of the configuration folder's data.xml, in any mode. When there are none it creates "admin", with
  /// every right and the key in [System] AdminKey of the program's settings.
  void LoadUserPerssion();
  /// 0, and the current user stays, for an unknown name. A store without users gets "admin" first.
  int SetUser(const CString& name);
  /// Null before `SetUser`. Choose another before deleting this user from `m_dataUser`.
  CDataUserPermission* GetCurrentUser() const { return m_pCurrentUser; }
  /// Outside local mode the server decides, so every right is granted. In it, none is without a current user.
  int GetUserPermission(const CString& name, const CString& sub) const;
  /// Deletes the users, and nothing else.
  void ClearData();

  /// Loads all the pieces below, then drops members and patrol steps that point at nothing.
  void LoadUserData();
  /// Saves all of them except the map, which `WriteData` saves.
  void SaveUserData();

  void LoadUserData_Patrol();
  void SaveUserData_Patrol();
  /// Rights are part of data.xml, so there is nothing to do.
  void LoadUserData_Perssion() {}
  void SaveUserData_Perssion() {}
  /// The clip folders and the channel groups.
  void LoadUserData_ChannelGroup();
  void SaveUserData_ChannelGroup();
  /// The folders of the local disks.
  void LoadUserData_GroupItemPc();
  void SaveUserData_GroupItemPc();
  void LoadUserData_Map2();
  void SaveUserData_Map2();

  CDataUserPermission* m_pCurrentUser = nullptr;
  CDataDeviceInfo m_dataDevice;
  CDataGroupInfo m_dataGroup;
  CDataCarInfo m_dataCar;
  CDataChannelGroup m_dataChannelGroup;
  CDataPatrol m_dataPatrol;
  CDataMap2Manager m_dataMap2;
  CDataMap2LayerInfo m_dataMap2Layer;
  CDataMap2OverlayInfo m_dataMap2Overlay;
  CDataFileDvrGroup m_dataHddGroup;       ///< The recorders' disks; filled by the client.
  CDataFileDvrGroupItem m_dataHddItem;    ///< Likewise.
  CDataFileDvrGroup m_dataHddGroupPc;     ///< One record, for the local computer.
  CDataFileDvrGroupItem m_dataHddItemPc;  ///< Its disk folders.
  CDataFileDvrGroup m_dataDirGroup;       ///< The folder roots and the clip folders.
  CDataFileDvrGroupItem m_dataDirItem;    ///< Filled by the client.
  CDataUserManager m_dataUser;
  std::array<int, 5> m_nClientValues{};  ///< The client's own.
  int m_bCanEditData = 1;
  CString m_strWebServiceHost;  ///< Where recorder passwords are checked; empty for no check.
  SDataFileDvrGroup* m_pDirDefault = nullptr;
  CString m_strHddDefaultName;

 protected:
  /// As `ReadData()`, from that file. The automatic group goes into the process's store even when this is another.
  void ReadData(const CString& path);
  void WriteData(const CString& path);
  /// Creates the default user when there is none.
  void InitData();
  void InitUserData();
};

}  // namespace dqv
