#pragma once

#include <concepts>
#include <map>
#include <memory>
#include <string_view>

#include "dqv/core/fmessagesubject.h"
#include "dqv/device/qvnetdevicemsg.h"
#include "dqv/hub/dvrhub.h"
#include "dqv/platform/ui/wnd.h"

namespace dqv {

class EventPoster;
struct HeardServer;
class JsonLines;
struct PostedMessage;
class SQvNetDevice;

/// Keeps the client's recorders connected, with one thread for each, and listens to the message server.
///
/// It belongs to the client's thread. Other threads reach the observers only by posting `kNetDeviceMessage` to the
/// window given to `InitWnd`, whose handler calls `MainCommandCallBack`. Use it in this order: `AddObject`, `InitWnd`,
/// `ServerConnect`, `AddDvr`, and `DeleteAll` at the end.
class DQV_API CQvNetDevice : public CFMessageSubject {
 public:
  /// Raises the soft limit of open descriptors to the hard one, since each recorder holds one.
  CQvNetDevice();
  CQvNetDevice(const CQvNetDevice&) = delete;
  CQvNetDevice& operator=(const CQvNetDevice&) = delete;
  /// Removes the recorders that are left.
  ~CQvNetDevice();

  /// An observer that is passed as a bare `CFMessageObserver` must have `IQvNetDeviceMsg` as its first base. One that
  /// is passed as itself may have its bases in any order.
  using CFMessageSubject::AddObject;
  template <std::derived_from<IQvNetDeviceMsg> Observer>
  int AddObject(Observer* observer) {
    if (observer != nullptr) interfaces_[observer] = observer;
    return CFMessageSubject::AddObject(observer);
  }
  int DelObject(CFMessageObserver* observer);

  /// Events are dropped while there is no window. One that is not created yet counts from the next `ServerConnect` or
  /// `AddDvr` after its creation.
  void InitWnd(CWnd* window);
  /// Drops all events from now until the next `ServerConnect` with arguments.
  void Exit();

  // Recorders

  /// Starts watching the recorder and sets its `pDvrHandle`, which is valid until the recorder is removed. 1, also for
  /// an id that is managed already; 0 for null and when the system has no thread left.
  int AddDvr(SDataDeviceInfo* record);
  /// 0 for an id that is not managed. Waits for the worker for 5 seconds at most, or 3 while the program exits; one
  /// that takes longer cleans up after itself and reports nothing more.
  int DelDvr(const CString& id);
  /// Removes every recorder, and drops events as `Exit` does. The workers are awaited together, so this too takes 5
  /// seconds at most, or 3 while the program exits.
  void DeleteAll();
  /// Null for an id that is not managed.
  DWORD* GetDvrHanndle(const CString& id) const;
  /// Asks the recorder now, and blocks for the answer.
  int IsOnline(const CString& id) const;

  // Events

  /// Posts a copy of a `SQvNetDeviceEvent`, and takes over the message that it may own. Any thread may call.
  void PostMainCommandCallBack(DWORD* event);
  /// Tells the observers of the posted event, and frees it; `lParam` is not read.
  void MainCommandCallBack(WPARAM wParam, LPARAM lParam);

  // The message server

  /// Every call but the first of the process removes all recorders, which the client then adds again. When this manager
  /// had a server before, it announces the change and blocks for 5 seconds first.
  void ServerConnect(const CString& address, int port);
  /// Connects to this computer on port 0, for a provider that has a local server of its own.
  void ServerConnect();
  /// Also removes every recorder.
  void ServerClose();
  void ServerRestart();

  /// The callback of the provider; `user` is the manager. Any thread may call. It waits while the messages on their way
  /// to the client's thread fill their bound, unless the manager is exiting, which drops the message.
  static void OnMessageServerData(std::uintptr_t user, Tamso_MsgInfo* message, char* recorderId);
  /// Decodes a `SQvNetDeviceMessage`, which stays the caller's.
  void ServerCallBack(DWORD* block);
  /// The text is "name,id,channels,device type,port,web port,user"; without an id nobody is told.
  void Res_DvrStateChange(int type, const CString& text);
  void Res_DvrAlarm(const char* json);
  void Res_DvrAlarmOld(DWORD* data);
  /// Positions are not used.
  void Res_DvrGps(char* /*text*/) {}

  // Commands block until the recorder has answered, and return the provider's result: 0 for a null handle or an id that
  // is not managed. docs/providers.md tells what the built-in provider makes of the texts.

  int GetCmd_ConfigFileOcx(DWORD* handle, const CString& text);
  int GetCmd_ConfigFile1(DWORD* handle, const CString& text);
  int SetCmd_ConfigFileOcx(DWORD* handle, const CString& text);
  int SetCmd_ConfigFile1(DWORD* handle, const CString& text);
  int SetCmd_Update(DWORD* handle, const CString& file);
  int GetCmdState_Update(DWORD* handle, int& first, int& second);
  int SetCmd_UpdateStop(DWORD* handle);
  int SetCmd_Restart(const CString& id);
  int SetCmd_Shutdown(const CString& id);
  int OpenTalk(const CString& id);
  int CloseTalk(const CString& id);

  /// No provider offers these three, so they always fail.
  int SetCmd_Sleep(const CString& /*id*/) { return 0; }
  int OpenListen(const CString& /*id*/, int /*channel*/) { return -1; }
  int CloseListen(const CString& /*id*/, int /*channel*/) { return -1; }

 private:
  void Init();
  void AdoptWindow();
  bool Hear(const PostedMessage& posted);
  void Decode(DWORD kind, const CString& recorderId, std::string_view text);
  CNetDevice* FindDevice(const CString& id) const;
  void NotifyDeviceStateChange(int type, SDataDeviceInfo* record);

  template <class... Parameters, class... Arguments>
  void TellObservers(void (IQvNetDeviceMsg::*operation)(Parameters...), const Arguments&... arguments) {
    GetObservers().TellAll([&](CFMessageObserver& observer) { (InterfaceOf(observer).*operation)(arguments...); });
  }
  IQvNetDeviceMsg& InterfaceOf(CFMessageObserver& observer) const;

  std::shared_ptr<EventPoster> events_;  ///< Shared with the workers, which may outlive the manager.
  std::unique_ptr<JsonLines> alarmJson_;
  std::unique_ptr<CNetManage> manage_;
  std::map<CString, std::unique_ptr<SQvNetDevice>> recorders_;
  CString serverAddress_;
  int serverPort_ = 0;
  /// The server of the last connect, as the provider sees it.
  std::shared_ptr<HeardServer> heardServer_;
  CWnd* pendingWindow_ = nullptr;  ///< Kept only until it has a handle.
  bool checksPasswords_ = false;
  bool hasWholeTexts_ = false;  ///< Whether the provider passes long texts as `Tamso_MsgInfoWhole`. Set once, at first.
  bool hasHeardMessages_ = false;  ///< Whether it numbers its messages and takes `kMessageHeard`. Likewise.
  std::map<CFMessageObserver*, IQvNetDeviceMsg*> interfaces_;
};

}  // namespace dqv
