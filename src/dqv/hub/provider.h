#pragma once

// Providers do the real work behind the classes of dvrhub.h. An `int` result is a truth value unless it is called a
// state. docs/providers.md tells how to plug one in.

#include <cstdint>
#include <memory>

#include "dqv/hub/hubtarget.h"
#include "dqv/hub/hubtypes.h"
#include "dqv/platform/base/datetime.h"
#include "dqv/platform/base/geometry.h"
#include "dqv/platform/ui/messagequeue.h"

namespace dqv {

/// What any provider may offer. The library itself needs none of it, and the defaults answer "not supported".
class DQV_API CProviderBase {
 public:
  CProviderBase() = default;
  CProviderBase(const CProviderBase&) = delete;
  CProviderBase& operator=(const CProviderBase&) = delete;
  virtual ~CProviderBase() = default;

  virtual CProviderBase* GetParentProvider() { return nullptr; }
  virtual DWORD GetProviderSupport(int, int) { return 0; }
  virtual int SendProviderMessage(int, int, int, std::intptr_t) { return 0; }
  virtual int GetProviderMessage(int, int&, int&, int&) { return 0; }
  virtual int SetMosaicsPara(DWORD, CRect*, DWORD, LONG, LONG, LONG) { return 0; }
  virtual int GetMosaicsPara(DWORD, CRect*, DWORD&, LONG&, LONG&, LONG&) { return 0; }
  virtual int SetMosaicsMode(DWORD, LONG) { return 0; }
  virtual int SetScalePara(DWORD, CRect*, DWORD, DWORD, HWND, CRect*) { return 0; }
};

/// One recorder. Its worker and the client's thread call at the same time.
class DQV_API CProviderNetDevice : public CProviderBase {
 public:
  virtual int OpenNetDevice(NetDeviceInfo* info) = 0;
  /// Makes every call that is blocked on another thread return. Harmless when nothing is open.
  virtual int CloseNetDevice() = 0;
  /// `kInfoReachable` must succeed again, without a new open, when a recorder that was away is back.
  virtual int GetDeviceInfo(int type, void* input, void* output) = 0;
  virtual int GetConfig(int type, int channel, const char* text, int length, int* returned) = 0;
  virtual int SetConfig(int type, int channel, const char* text, int length) = 0;
  virtual int GetConfigState(int type, int* first, int* second) = 0;
  virtual int ControlDevice(int code, int first, int second) = 0;
  virtual int OpenTalk(int first, int second) = 0;
  virtual int CloseTalk() = 0;
};

/// The connection to the message server.
class DQV_API CProviderNetManage : public CProviderBase {
 public:
  /// No call of the callback may begin or still run once the provider is destroyed. A call may wait while the client
  /// is behind; the recorder manager lets it return before it closes the connection or destroys the provider.
  virtual int RegisterMsgCallBack(std::uintptr_t user, MsgCallBack callback) = 0;
  virtual int ConnectMsgServer(int type, const char* address, int port) = 0;
  virtual int CloseMsgServer() = 0;
};

/// One clip at a time. No call waits for the network, and `NetDownloadClose` may come from another thread.
class DQV_API CProviderNetDownload : public CProviderBase {
 public:
  virtual int NetDownloadOpen(CProviderNetDevice* device, const CString& path, int type) = 0;
  /// Bit n of the mask asks for channel n.
  virtual int NetDownloadFileStart(const CString& savePath, const CString& recorderName, COleDateTime* start,
                                   COleDateTime* end, int channelMask) = 0;
  /// A `kTask` or `kDownload` state; `kTaskFailed` when nothing was started. The counters are bytes.
  virtual int GetNetDownloadFileState(std::uint64_t& whole, std::uint64_t& done) = 0;
  /// Answers the open question. A yes must name that question; a no may name either.
  virtual int SetNetDownloadInfo(int question, int isYes, int reserved) = 0;
  /// A clip that arrives although it is being closed reads as finished afterwards.
  virtual int NetDownloadClose() = 0;
};

/// The formatting of one disk, driven by one thread.
class DQV_API CProviderNetSearchFile : public CProviderBase {
 public:
  /// `kDiskInRecorder` with a device, or `kDiskLocal` with a path.
  virtual int FormatOpen(int location, CProviderNetDevice* device, const char* path) = 0;
  virtual int FormatStart() = 0;
  virtual int FormatStop() = 0;
  virtual int FormatClose() = 0;
  /// A `kTask` state.
  virtual int GetFormatProcess(int& progress) = 0;
};

class DQV_API CProviderNetStream : public CProviderBase {};
class DQV_API CProviderNetPlayer : public CProviderBase {};
class DQV_API CProviderPlayerFile : public CProviderBase {};

/// Makes the provider of each new object; null leaves that object without one. What is not overridden gives the
/// built-in provider, which has no streams and no players. `owner` outlives the provider and passes messages on to its
/// listeners.
class DQV_API CProviderFactory {
 public:
  virtual ~CProviderFactory() = default;

  virtual std::unique_ptr<CProviderNetDevice> CreateNetDevice(CHubListen& owner);
  virtual std::unique_ptr<CProviderNetManage> CreateNetManage(CHubListen& owner);
  virtual std::unique_ptr<CProviderNetDownload> CreateNetDownload(CHubListen& owner);
  virtual std::unique_ptr<CProviderNetSearchFile> CreateNetSearchFile(CHubListen& owner);
  virtual std::unique_ptr<CProviderNetStream> CreateNetStream(CHubListen& /*owner*/) { return nullptr; }
  virtual std::unique_ptr<CProviderNetPlayer> CreateNetPlayer(CHubListen& /*owner*/) { return nullptr; }
  virtual std::unique_ptr<CProviderPlayerFile> CreatePlayerFile(CHubListen& /*owner*/) { return nullptr; }

  /// A recorder manager has ended. Providers may still exist, and more may be asked for.
  virtual void Release() {}
};

}  // namespace dqv
