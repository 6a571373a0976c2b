#pragma once

// The records and codes that pass between this library and a provider. A provider may be built apart from it, so their
// layout and values are fixed.

#include <cstddef>
#include <cstdint>

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// How to reach one recorder.
struct NetDeviceInfo {
  int reserved1 = -1;
  CString id;
  int deviceType = 104;
  int reserved2 = 0;
  CString user;
  CString password;
  CString address;
  int reserved3 = 0;
  int isForwarded = 0;  ///< 1 to go through the server below.
  CString serverAddress;
  int serverPort = 0;
  int port = 1112;
  int webPort = 0;
  int reserved4 = 100;
  int reserved5 = 0;
};

/// One message of the message server.
struct Tamso_MsgInfo {
  static constexpr DWORD kFromRecorder = 1;
  static constexpr DWORD kState = 1;
  static constexpr DWORD kAlarm = 3;
  static constexpr DWORD kPosition = 5;

  DWORD reserved = 0;
  DWORD source = 0;  ///< Only `kFromRecorder` is handled.
  DWORD kind = 0;
  char text[512] = {};  ///< ANSI, up to its first zero byte or its end.
};
static_assert(sizeof(Tamso_MsgInfo) == 524);

/// A message whose text is longer than `Tamso_MsgInfo::text` holds. A provider that answers 1 to
/// `GetProviderSupport(kSupportWholeTexts, 0)` passes one of these in place of a `Tamso_MsgInfo` for such a text, with
/// `info.reserved` set to `kMark` and as much of the text in `info.text` as fits. One that also answers 1 to
/// `GetProviderSupport(kSupportHeardMessages, 0)` passes every message so, with its number. Other providers' records
/// are never taken for one, whatever their `reserved` holds.
struct Tamso_MsgInfoWhole {
  static constexpr DWORD kMark = 0x4C4F4E47;

  Tamso_MsgInfo info;
  const char* text = nullptr;  ///< ANSI, `size` bytes, valid only during the call.
  std::size_t size = 0;
  /// Rises from one message of a server to the next. Read only from a provider that supports `kSupportHeardMessages`.
  std::uint64_t number = 0;
};

// `GetProviderSupport`
inline constexpr int kSupportWholeTexts = 1;
/// The provider numbers its messages and takes `kMessageResumeAfterHeard` and `kMessageHeard`.
inline constexpr int kSupportHeardMessages = 2;
/// The provider writes `kProbeNotSent` where the output of `GetDeviceInfo(kInfoReachable, ...)` points.
inline constexpr int kSupportProbeNotSent = 3;

/// Called on a provider's threads, maybe on several at once. Both pointers are valid only during the call.
using MsgCallBack = void (*)(std::uintptr_t user, Tamso_MsgInfo* message, char* recorderId);

// `SendProviderMessage`; the value is the address of a text.
inline constexpr int kMessageConfigFolder = 1;
inline constexpr int kMessageTempFolder = 2;
/// The value is the number of a message that the client has handed to its observers. Sent in order, on the client's
/// thread, and only for messages of the stream that the last connect opened.
inline constexpr int kMessageHeard = 3;
/// From now on a new connect to the same server resumes after the last message that the client has heard, or, before
/// it heard any, where the first stream began; so whatever the client had to drop comes again, and nothing twice.
/// Without it, a new connect resumes after the last message that was passed to the callback.
inline constexpr int kMessageResumeAfterHeard = 4;

// `GetProviderMessage`, answered 1 or 0
/// Whether the last `ConnectMsgServer` went on with the server of the connect before it, so that its stream began from
/// where the client stood: a connect to the same server, or one that was refused and so changed nothing. Asked only of
/// a provider that supports `kSupportHeardMessages`.
inline constexpr int kMessageSameServer = 5;

// `ConnectMsgServer`
inline constexpr int kMessageServerType = 124;

// `GetDeviceInfo`
inline constexpr int kInfoReachable = 300;
/// Written by a provider that supports `kSupportProbeNotSent`, where the output of `kInfoReachable` points, when its
/// probe never left this process for want of descriptors or memory: the recorder was not asked.
inline constexpr int kProbeNotSent = 1;

// `GetConfig`, `SetConfig` and `GetConfigState`
inline constexpr int DCFG_DEVICE = 100;
inline constexpr int DCFG_ALL = 0xFFFF;
inline constexpr int kConfigUpdate = 203;
inline constexpr int kConfigUpdateStop = 205;

// `ControlDevice`
inline constexpr int kControlShutdown = 0;
inline constexpr int kControlRestart = 2;

// `FormatOpen`
inline constexpr int kDiskLocal = 0;
inline constexpr int kDiskInRecorder = 1;

// The state of a download, an update or a formatting.
inline constexpr int kTaskFailed = -1;
inline constexpr int kTaskRunning = 0;
inline constexpr int kTaskFinished = 1;

// Further states of a download. The first two are questions, which wait for `SetNetDownloadInfo`.
inline constexpr int kDownloadFileExists = 3;
inline constexpr int kDownloadWrongFolder = 4;
inline constexpr int kDownloadDiskFull = 6;

}  // namespace dqv
