#pragma once

#include "dqv/hub/internal/task.h"
#include "dqv/hub/provider.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {

/// The built-in provider's message stream. From a connect to a close it keeps reconnecting, and asks for the messages
/// that it missed. So does a new connect to the same server. The callback runs on the stream's thread, and must not
/// call back in.
class HttpMessages final : public CProviderNetManage {
 public:
  int RegisterMsgCallBack(std::uintptr_t user, MsgCallBack callback) override;
  /// Does not wait for the server. An address or port that names none is refused, and changes nothing.
  int ConnectMsgServer(int type, const char* address, int port) override;
  int CloseMsgServer() override;

 private:
  int Listen(Task& task);

  Mutex callbackMutex_;
  std::uintptr_t user_ GUARDED_BY(callbackMutex_) = 0;
  MsgCallBack callback_ GUARDED_BY(callbackMutex_) = nullptr;
  std::string origin_;
  std::uint64_t lastNumber_ = 0;  ///< Of the server at `origin_`. The stream's thread owns both while it runs.
  std::unique_ptr<Task> stream_;
};

}  // namespace dqv
