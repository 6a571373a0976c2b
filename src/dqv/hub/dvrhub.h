#pragma once

// The objects through which recorders and the message server are reached. Each gets a provider when it is built and
// only passes calls on, so provider.h holds the contracts. Without a provider a call fails.

#include "dqv/hub/hubtarget.h"
#include "dqv/hub/providerowner.h"

namespace dqv {

class DQV_API CDVRHub {
 public:
  virtual ~CDVRHub() = default;

  /// Chooses the factory for objects built from now on and returns the earlier one. It is not owned, and must live
  /// until it is replaced. Null stands for the built-in provider.
  static CProviderFactory* SetProviderFactory(CProviderFactory* factory);
  /// Calls the factory's `Release`.
  static void Release();
};

class DQV_API CNetDevice : public CDVRHubTarget, public CProviderOwner<CProviderNetDevice> {
 public:
  CNetDevice();

  int OpenNetDevice(NetDeviceInfo* info);
  int CloseNetDevice();
  int GetDeviceInfo(int type, void* input, void* output);
  int GetConfig(int type, int channel, const char* text, int length, int* returned);
  int SetConfig(int type, int channel, const char* text, int length);
  int GetConfigState(int type, int* first, int* second);
  int ControlDevice(int code, int first, int second);
  int OpenTalk(int first, int second);
  int CloseTalk();
};

/// Clients hold a device as an opaque handle. Null stays null.
inline DWORD* HandleOf(CNetDevice* device) { return reinterpret_cast<DWORD*>(device); }
inline CNetDevice* DeviceOf(DWORD* handle) { return reinterpret_cast<CNetDevice*>(handle); }

class DQV_API CNetManage : public CDVRHubTarget, public CProviderOwner<CProviderNetManage> {
 public:
  CNetManage();

  int RegisterMsgCallBack(std::uintptr_t user, MsgCallBack callback);
  int ConnectMsgServer(int type, const char* address, int port);
  int CloseMsgServer();
};

class DQV_API CNetDownload : public CDVRHubTarget, public CProviderOwner<CProviderNetDownload> {
 public:
  CNetDownload();

  int NetDownloadOpen(CNetDevice* device, const CString& path, int type);
  int NetDownloadFileStart(const CString& savePath, const CString& recorderName, COleDateTime* start, COleDateTime* end,
                           int channelMask);
  int GetNetDownloadFileState(std::uint64_t& whole, std::uint64_t& done);
  int SetNetDownloadInfo(int question, int isYes, int reserved);
  int NetDownloadClose();
};

class DQV_API CNetSearchFile : public CDVRHubTarget, public CProviderOwner<CProviderNetSearchFile> {
 public:
  CNetSearchFile();

  int FormatOpen(int location, CNetDevice* device, const char* path);
  int FormatStart();
  int FormatStop();
  int FormatClose();
  int GetFormatProcess(int& progress);
};

class DQV_API CNetStream : public CDVRHubTarget, public CProviderOwner<CProviderNetStream> {
 public:
  CNetStream();
};

class DQV_API CNetPlayer : public CDVRHubTarget, public CProviderOwner<CProviderNetPlayer> {
 public:
  CNetPlayer();
};

class DQV_API CPlayerFile : public CDVRHubTarget, public CProviderOwner<CProviderPlayerFile> {
 public:
  CPlayerFile();
};

}  // namespace dqv
