#pragma once

#include <optional>

#include "dqv/hub/internal/task.h"
#include "dqv/hub/provider.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {

/// The built-in provider's message stream. Its first connect to a server hears only what is raised from then on. From a
/// connect to a close it keeps reconnecting, and asks for the messages that it missed; so does a later connect to the
/// same server. The callback runs on the stream's thread, and must not call back in.
class HttpMessages final : public CProviderNetManage {
 public:
  /// Its messages carry texts of any length whole.
  DWORD GetProviderSupport(int first, int second) override;
  int RegisterMsgCallBack(std::uintptr_t user, MsgCallBack callback) override;
  /// Does not wait for the server. An address or port that names none is refused, and changes nothing.
  int ConnectMsgServer(int type, const char* address, int port) override;
  int CloseMsgServer() override;

 private:
  int Listen(Task& task);

  Mutex callbackMutex_;
  std::uintptr_t user_ GUARDED_BY(callbackMutex_) = 0;
  MsgCallBack callback_ GUARDED_BY(callbackMutex_) = nullptr;
  Utf8Text origin_;
  /// Where the stream of the server at `origin_` stands, once it has said. The stream's thread owns both while it runs.
  std::optional<std::uint64_t> lastNumber_;
  std::unique_ptr<Task> stream_;
};

}  // namespace dqv
