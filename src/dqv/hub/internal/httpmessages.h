#pragma once

#include <mutex>

#include "dqv/hub/internal/task.h"
#include "dqv/hub/provider.h"

namespace dqv {

/// The built-in provider's message stream. From a connect to a close it keeps reconnecting, and asks for the messages
/// that it missed. The callback runs on the stream's thread, and must not call back in.
class HttpMessages final : public CProviderNetManage {
 public:
  int RegisterMsgCallBack(std::uintptr_t user, MsgCallBack callback) override;
  /// Does not wait for the server. An address or port that names none is refused, and changes nothing.
  int ConnectMsgServer(int type, const char* address, int port) override;
  int CloseMsgServer() override;

 private:
  int Listen(Task& task, const std::string& origin);

  std::mutex callbackMutex_;
  std::uintptr_t user_ = 0;
  MsgCallBack callback_ = nullptr;
  std::unique_ptr<Task> stream_;
};

}  // namespace dqv
