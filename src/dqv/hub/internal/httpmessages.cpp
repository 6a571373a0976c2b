#include "dqv/hub/internal/httpmessages.h"

#include <utility>

#include "dqv/hub/internal/hubintervals.h"
#include "dqv/hub/internal/messagereader.h"
#include "dqv/platform/net/internal/url.h"

namespace dqv {

DWORD HttpMessages::GetProviderSupport(int first, int /*second*/) { return first == kSupportWholeTexts ? 1 : 0; }

int HttpMessages::RegisterMsgCallBack(std::uintptr_t user, MsgCallBack callback) {
  const MutexLock lock(callbackMutex_);
  user_ = user;
  callback_ = callback;
  return 1;
}

int HttpMessages::ConnectMsgServer(int /*type*/, const char* address, int port) {
  const Utf8Text origin = HttpOrigin(AnsiToUtf8(CString(address)), port);
  if (port <= 0 || !IsHttpOrigin(origin)) return 0;
  CloseMsgServer();
  if (std::exchange(origin_, origin) != origin) lastNumber_.reset();
  stream_ = std::make_unique<Task>([this](Task& task) { return Listen(task); });
  return stream_->State() != kTaskFailed;
}

int HttpMessages::CloseMsgServer() {
  stream_.reset();
  return 1;
}

int HttpMessages::Listen(Task& task) {
  MessageReader reader([this](Tamso_MsgInfo& message, const CString& recorderId) {
    const MutexLock lock(callbackMutex_);
    std::string id = recorderId.Bytes();
    if (callback_ != nullptr) callback_(user_, &message, id.data());
  });
  HttpRequest request;
  request.origin = origin_;
  request.timeouts = TheHubIntervals().stream;
  request.receive = [&](std::string_view bytes, std::int64_t /*length*/) {
    reader.Read(bytes);
    return true;
  };

  while (!task.IsStopped()) {
    reader.Restart();
    // Without a place, the server holds back what it has: those messages were raised before this client connected.
    request.target = Utf8Text(lastNumber_ ? "/messages?after=" + std::to_string(*lastNumber_) : "/messages");
    task.Send(request);
    if (reader.LastNumber()) lastNumber_ = reader.LastNumber();
    task.Sleep(TheHubIntervals().reconnect);
  }
  return kTaskFinished;
}

}  // namespace dqv
