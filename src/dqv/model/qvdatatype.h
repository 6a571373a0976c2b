#pragma once

namespace dqv {

/// What a record is. Tree nodes and change notifications use the same numbers.
enum EQvDataType : int {
  EQvDataType_None = -1,
  EQvDataType_Group = 0,
  EQvDataType_Car = 1,
  EQvDataType_Device = 2,
  EQvDataType_Channel = 3,
  EQvDataType_Hdd_Main = 4,
  EQvDataType_Hdd = 5,
  EQvDataType_Hdd_Item = 6,
  EQvDataType_Folder_Record = 7,  ///< The root of the recordings.
  EQvDataType_Folder_Main = 8,    ///< The root of the clip folders.
  EQvDataType_Folder = 9,
  EQvDataType_Folder_Item = 10,
  EQvDataType_ChannelGroup = 11,
  EQvDataType_Patrol = 12,
  EQvDataType_Map2Overlay = 14,
};

/// The tree to which a kind belongs.
enum EDataTypeMain : int {
  EDataTypeMain_None = 0,
  EDataTypeMain_Hdd = 1,
  EDataTypeMain_Folder = 2,
  EDataTypeMain_Device = 3,
};

/// The change that a notification announces. Clients may send values of their own.
enum EQvDataCmdType : int {
  EQvDataCmdType_Refresh = 3,  ///< A whole table was filled again.
};

}  // namespace dqv
