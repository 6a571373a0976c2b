#pragma once

// The classes of data.xml. Class and property names are the names in the file, so they cannot change.

#include "dqv/framework/dvrdataobject.h"
#include "dqv/framework/dvrobjectlist.h"
#include "dqv/framework/zezevi.h"

// NOLINTBEGIN(bugprone-macro-parentheses): the arguments are class names.
/// After a record: declares its list class and the class objects of both.
#define DQV_LIST_OF(Item, List)                                                                                \
  class DQV_API List : public CDVRObjectList<Item, IDVRObjectList>, public CDVRObject<List, IDVRObject, 1> {}; \
  DQV_CLASS_OBJECT(Item)                                                                                       \
  DQV_CLASS_OBJECT(List)
// NOLINTEND(bugprone-macro-parentheses)

namespace dqv {

/// A sample of the smallest record. It is registered, and nothing else uses it.
class DQV_API WS_ddddddddddddddddd : public CDVRDataObject<WS_ddddddddddddddddd> {
 public:
  DQV_PROPERTY(CString, Name);
};
DQV_LIST_OF(WS_ddddddddddddddddd, WC_ddddddddddddddddd)

class DQV_API WSDataGroupInfo : public CDVRDataObject<WSDataGroupInfo> {
 public:
  DQV_PROPERTY(CString, Id);
  DQV_PROPERTY(CString, Name);
  DQV_PROPERTY(CString, ParentId);
  DQV_PROPERTY(int, Type);
};
DQV_LIST_OF(WSDataGroupInfo, WCDataGroupInfo)

class DQV_API WSDataCarInfo : public CDVRDataObject<WSDataCarInfo> {
 public:
  DQV_PROPERTY(CString, Id);
  DQV_PROPERTY(CString, Name);
  DQV_PROPERTY(CString, ParentId);
  DQV_PROPERTY(int, Type);
};
DQV_LIST_OF(WSDataCarInfo, WCDataCarInfo)

class DQV_API WSDataDeviceInfo : public CDVRDataObject<WSDataDeviceInfo> {
 public:
  DQV_PROPERTY(CString, Id);
  DQV_PROPERTY(CString, Name);
  DQV_PROPERTY(CString, ParentId);
  DQV_PROPERTY(int, Type);
  DQV_PROPERTY(CString, Ip);
  DQV_PROPERTY(int, Port);
  DQV_PROPERTY(int, PortWeb);
  DQV_PROPERTY(CString, User);
  /// The password, sealed.
  DQV_PROPERTY(CString, Key);
  DQV_PROPERTY(CString, ServerIp);
  DQV_PROPERTY(int, ServerPort);
  DQV_PROPERTY(int, ChannelCount);
  DQV_PROPERTY(int, MainCode);
  /// The channel names: "Name;first;second;".
  DQV_PROPERTY(CString, InfoEx);
};
DQV_LIST_OF(WSDataDeviceInfo, WCDataDeviceInfo)

class DQV_API WSDataFileDvrGroup : public CDVRDataObject<WSDataFileDvrGroup> {
 public:
  DQV_PROPERTY(CString, Id);
  DQV_PROPERTY(CString, Name);
  DQV_PROPERTY(CString, Path);
  DQV_PROPERTY(CString, ParentId);
};
DQV_LIST_OF(WSDataFileDvrGroup, WCDataFileDvrGroup)

class DQV_API WSDataFileDvrGroupItem : public CDVRDataObject<WSDataFileDvrGroupItem> {
 public:
  DQV_PROPERTY(CString, Id);
  DQV_PROPERTY(CString, Name);
  DQV_PROPERTY(CString, Data);
  DQV_PROPERTY(CString, ParentId);
  DQV_PROPERTY(int, Type);
};
DQV_LIST_OF(WSDataFileDvrGroupItem, WCDataFileDvrGroupItem)

class DQV_API WSDataUserItem : public CDVRDataObject<WSDataUserItem> {
 public:
  DQV_PROPERTY(CString, Name);
  /// The password, sealed.
  DQV_PROPERTY(CString, Key);
  DQV_PROPERTY(int, UserType);
  /// The rights granted: "Type;first;second;".
  DQV_PROPERTY(CString, Data);
};
DQV_LIST_OF(WSDataUserItem, WCDataUserItem)

class DQV_API WSDataChannelInfo : public CDVRDataObject<WSDataChannelInfo> {
 public:
  DQV_PROPERTY(CString, Id);
  DQV_PROPERTY(CString, Name);
  DQV_PROPERTY(CString, ParentId);
};
DQV_LIST_OF(WSDataChannelInfo, WCDataChannelInfo)

class DQV_API WSDataChannelGroup : public CDVRDataObject<WSDataChannelGroup> {
 public:
  DQV_PROPERTY(CString, Id);
  DQV_PROPERTY(CString, Name);
  DQV_PROPERTY(CString, ParentId);
};
DQV_LIST_OF(WSDataChannelGroup, WCDataChannelGroup)

/// The root. Each list is null until it is set or loaded. Setting a list adds one to its count, and replacing it or
/// ending the root takes that one away again, so a list of the caller's goes back to the count it had, while one that
/// only the root counts, as every loaded list is, is deleted. A copy counts each list once more for itself. Ending a
/// list while a root still counts it is the caller's fault, as with any counted object.
class DQV_API WQvData : public CDVRDataObject<WQvData> {
 public:
  DQV_LIST_PROPERTY(WCDataGroupInfo, Groups);
  DQV_LIST_PROPERTY(WCDataCarInfo, Cars);
  DQV_LIST_PROPERTY(WCDataDeviceInfo, Devices);
  DQV_LIST_PROPERTY(WCDataFileDvrGroup, HddGroup);
  DQV_LIST_PROPERTY(WCDataFileDvrGroupItem, HddItem);
  DQV_LIST_PROPERTY(WCDataUserItem, UserItem);
};
DQV_CLASS_OBJECT(WQvData)

}  // namespace dqv

#undef DQV_LIST_OF
