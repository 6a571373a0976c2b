#pragma once

#include "dqv/model/datacarinfo.h"

namespace dqv {

class CNetDevice;

struct SDataDeviceChannel {
  CString sName;
  int nReserved = -1;
};

/// A recorder. Its parent is its car. The reserved fields are the client's: the library only copies them.
struct SDataDeviceInfo : SBaseDataInfo {
  static constexpr int kMostChannels = 32;
  static constexpr int kDefaultServerPort = 17891;

  int nDevType = -1;
  CString sIp;
  int nPort = -1;
  CString sUser;
  CString sKey;
  CString sServerIp;  ///< The forwarding server; empty for a direct connection.
  int nServerPort = kDefaultServerPort;
  int nWebPort = 0;
  BYTE byReserved[400] = {};
  int nAutoData = 0;  ///< Not 0 for an automatic recorder, which is not saved while under the automatic group.
  int nReserved1 = -1;
  int nOnline = 0;
  int nMainCode = -1;
  int nChannelCount = 4;  ///< As stored or reported, so it may exceed `kMostChannels`.
  SDataDeviceChannel channels[kMostChannels];
  CNetDevice* pDvrHandle = nullptr;  ///< Set and owned by the recorder manager.
  int nReserved2 = 0;
  int nReserved3 = 0;
};

/// Names recorders and channels for display. Derive from it to name them differently.
class DQV_API IDataDeviceInfoMsg {
 public:
  /// "Car(Recorder)", or the car alone when the recorder's name adds nothing. A recorder without a car has its own.
  virtual CString IDataDeviceInfoMsg_GetName(SDataDeviceInfo* recorder);
  /// The car's name.
  virtual CString IDataDeviceInfoMsg_GetNameSimple(SDataDeviceInfo* recorder);
  virtual CString IDataDeviceInfoMsg_GetChannelName(SDataDeviceInfo* recorder, int channel);
  virtual ~IDataDeviceInfoMsg() = default;
};

/// The recorders of a fleet. `AddData` and `DeleteData` keep each car's recorder count and main recorder current; the
/// store's `Delete` does not.
class DQV_API CDataDeviceInfo : public CBaseDataInfo<SDataDeviceInfo> {
 public:
  CDataDeviceInfo();

  /// Leaves `byReserved` and `nReserved3` alone.
  static void InitData(SDataDeviceInfo& recorder);

  /// Stores a copy, whose empty address becomes its key. Null when the key is taken, and also for a recorder without a
  /// car, which is stored all the same.
  SDataDeviceInfo* AddData(SDataDeviceInfo& recorder);
  /// The car's earliest remaining recorder becomes its main one.
  int DeleteData(CString sId) override;

  /// See `CDataChannelInfo`.
  CString SetChannelId(const CString& dvrId, int channel) const;
  int GetChannelId(const CString& channelId, CString& dvrId, int& channel) const;

  /// These ask the naming hook. An unknown recorder, or a channel that the record has no slot for, has the empty name.
  static CString GetName(SDataDeviceInfo* recorder);
  static CString GetNameSimple(SDataDeviceInfo* recorder);
  static CString GetChannelName(SDataDeviceInfo* recorder, int channel);
  CString GetChannelName(const CString& dvrId, int channel);
  CString GetChannelName(const CString& channelId);

  /// Nothing happens for an unknown recorder or channel.
  static void SetChannelName(SDataDeviceInfo* recorder, int channel, const CString& name);
  void SetChannelName(const CString& dvrId, int channel, const CString& name);
  void SetChannelName(const CString& channelId, const CString& name);

  /// The naming hook, never given a null recorder. The client keeps its own alive; null stands for the default.
  static IDataDeviceInfoMsg* s_pIDataDeviceInfoMsg;

 private:
  using CBaseDataInfo::AddData;

  static IDataDeviceInfoMsg& Naming();

  static IDataDeviceInfoMsg s_defaultNaming;
};

}  // namespace dqv
