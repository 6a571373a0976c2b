#pragma once

#include <optional>

#include "dqv/hub/internal/task.h"
#include "dqv/hub/provider.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {

/// The built-in provider's message stream. Its first connect to a server hears only what is raised from then on. From a
/// connect to a close it keeps reconnecting, and asks for the messages that it missed; so does a later connect to the
/// same server, after what the client has heard when it has asked for that. The callback runs on the stream's thread,
/// and must not call back in.
class HttpMessages final : public CProviderNetManage {
 public:
  /// Its messages carry texts of any length whole, and their numbers.
  DWORD GetProviderSupport(int first, int second) override;
  /// Takes `kMessageResumeAfterHeard` and `kMessageHeard`.
  int SendProviderMessage(int message, int first, int second, std::intptr_t value) override;
  /// Answers `kMessageSameServer`.
  int GetProviderMessage(int message, int& first, int& second, int& value) override;
  int RegisterMsgCallBack(std::uintptr_t user, MsgCallBack callback) override;
  /// Does not wait for the server. An address or port that names none is refused, and changes nothing: the next
  /// connect to the server before it still resumes.
  int ConnectMsgServer(int type, const char* address, int port) override;
  int CloseMsgServer() override;

 private:
  int Listen(Task& task);

  Mutex callbackMutex_;
  std::uintptr_t user_ GUARDED_BY(callbackMutex_) = 0;
  MsgCallBack callback_ GUARDED_BY(callbackMutex_) = nullptr;
  Utf8Text origin_;
  bool isSameServer_ = false;  ///< Whether the last connect went on with `origin_` as it was.
  Mutex resumeMutex_;
  /// Where a new connect to `origin_` begins, once the server has said where it stands.
  std::optional<std::uint64_t> resumeAfter_ GUARDED_BY(resumeMutex_);
  bool resumesAfterHeard_ GUARDED_BY(resumeMutex_) = false;
  std::unique_ptr<Task> stream_;
};

}  // namespace dqv
