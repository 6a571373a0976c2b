#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dqv/hub/hubtypes.h"
#include "dqv/model/datadeviceinfo.h"
#include "dqv/platform/ui/messagequeue.h"

namespace dqv {

/// The window message that carries a `SQvNetDeviceEvent` as its `wParam`, with an `lParam` of 0. Hand `wParam` to
/// `CQvNetDevice::MainCommandCallBack`, which reads the event by its kind and frees it.
inline constexpr UINT kNetDeviceMessage = WM_USER + 90;

struct SQvNetDeviceEvent {
  static constexpr int kOnline = 0;         ///< `text` is the recorder's id.
  static constexpr int kOffline = 1;        ///< Likewise.
  static constexpr int kServerClose = 2;    ///< `text` and `value` are the next server's address and port.
  static constexpr int kServerConnect = 3;  ///< Likewise.
  static constexpr int kAlarm = 4;          ///< `text` is JSON. Only clients send it.
  static constexpr int kAlarmOld = 5;       ///< `value` is a pointer that stays the client's. Only clients send it.
  /// `value` owns a `SQvNetDeviceMessage` made with `new`: a message of the message server. The library posts each
  /// one so, and a client may too.
  static constexpr int kServerMessage = 6;

  int kind = 0;
  std::intptr_t value = 0;
  char text[2052] = {};
};

struct PostedMessage;
/// Frees what the library keeps with a message that it posts.
struct DQV_API PostedMessageDeleter {
  void operator()(PostedMessage* posted) const;
};

/// A message of the message server on its way to the client's thread.
struct SQvNetDeviceMessage {
  Tamso_MsgInfo info;
  char recorderId[128] = {};
  std::string wholeText;  ///< The text when `info.text` holds only its beginning, else empty.
  /// What the library keeps with a message that it posts; a client's message has none.
  std::unique_ptr<PostedMessage, PostedMessageDeleter> posted;
};

/// What a recorder manager tells its observers, always on the client's thread. An observer may add and remove recorders
/// and observers from inside a call. Pointers are valid only during the call.
class DQV_API IQvNetDeviceMsg {
 public:
  /// The connection is about to be made anew with this server, which removes every recorder.
  virtual void IQvNetDeviceMsg_ServerClose(CString /*address*/, int /*port*/) {}
  /// Follows every attempt to connect, whether or not the server is there.
  virtual void IQvNetDeviceMsg_ServerConnect(CString /*address*/, int /*port*/) {}
  virtual void IQvNetDeviceMsg_DvrOnline(CString /*id*/) {}
  virtual void IQvNetDeviceMsg_DvrOffline(CString /*id*/) {}
  virtual void IQvNetDeviceMsg_DvrStateChange(int /*type*/, SDataDeviceInfo* /*record*/) {}
  /// One line of JSON in ANSI. An alarm from the message server names its recorder in "DVRID".
  virtual void IQvNetDeviceMsg_DvrAlarm(const char* /*json*/) {}
  virtual void IQvNetDeviceMsg_DvrAlarmOld(DWORD* /*data*/) {}

 protected:
  ~IQvNetDeviceMsg() = default;
};

}  // namespace dqv
