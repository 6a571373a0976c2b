/*
 * Keeps a stream of messages open to one server and passes each message to the registered
 * callback. ConnectMsgServer starts a task that runs Listen, which sends its request again after
 * each break until it is stopped. The place to resume from, resumeAfter_, survives a close and is
 * shared with the client's calls under a mutex of its own, so a callback can report a message as
 * heard.
 */
#include "dqv/hub/internal/httpmessages.h"

#include <utility>

#include "dqv/hub/internal/hubintervals.h"
#include "dqv/hub/internal/messagereader.h"
#include "dqv/platform/net/internal/url.h"

namespace dqv {

DWORD HttpMessages::GetProviderSupport(int first, int /*second*/) {
  return first == kSupportWholeTexts || first == kSupportHeardMessages ? 1 : 0;
}

int HttpMessages::SendProviderMessage(int message, int /*first*/, int /*second*/, std::intptr_t value) {
  const MutexLock lock(resumeMutex_);
  if (message == kMessageResumeAfterHeard) {
    resumesAfterHeard_ = true;
  } else if (message == kMessageHeard) {
    resumeAfter_ = static_cast<std::uint64_t>(value);
  } else {
    return 0;
  }
  return 1;
}

int HttpMessages::RegisterMsgCallBack(std::uintptr_t user, MsgCallBack callback) {
  const MutexLock lock(callbackMutex_);
  user_ = user;
  callback_ = callback;
  return 1;
}

int HttpMessages::GetProviderMessage(int message, int& /*first*/, int& /*second*/, int& /*value*/) {
  return message == kMessageSameServer && isSameServer_ ? 1 : 0;
}

int HttpMessages::ConnectMsgServer(int /*type*/, const char* address, int port) {
  const Utf8Text origin = HttpOrigin(AnsiToUtf8(CString(address)), port);
  // Set before the checks, so that a refused connect, which leaves the current stream alone,
  // counts as the same server if there was one.
  isSameServer_ = !origin_.empty();
  if (port <= 0 || !IsHttpOrigin(origin)) return 0;
  // The old stream goes first, because Listen reads origin_ without a lock.
  CloseMsgServer();
  isSameServer_ = std::exchange(origin_, origin) == origin;
  if (!isSameServer_) {
    const MutexLock lock(resumeMutex_);
    // Message numbers belong to one server, so a place in the old stream means nothing to the new
    // one.
    resumeAfter_.reset();
  }
  stream_ = std::make_unique<Task>([this](Task& task) { return Listen(task); });
  return stream_->State() != kTaskFailed;
}

int HttpMessages::CloseMsgServer() {
  stream_.reset();
  return 1;
}

int HttpMessages::Listen(Task& task) {
  MessageReader reader([this](Tamso_MsgInfoWhole& message, const CString& recorderId) {
    const MutexLock lock(callbackMutex_);
    std::string id = recorderId.Bytes();
    if (callback_ != nullptr) callback_(user_, &message.info, id.data());
  });
  HttpRequest request;
  request.origin = origin_;
  request.timeouts = TheHubIntervals().stream;
  request.isRepeatable = true;
  request.receive = [&](std::string_view bytes, std::int64_t /*length*/) {
    reader.Read(bytes);
    return true;
  };

  std::optional<std::uint64_t> after;
  {
    const MutexLock lock(resumeMutex_);
    after = resumeAfter_;
  }
  while (!task.IsStopped()) {
    reader.Restart();
    // Without a place, the server holds back what it has: those messages were raised before this client connected.
    request.target = Utf8Text(after ? "/messages?after=" + std::to_string(*after) : "/messages");
    task.Send(request);
    // A stream that brought no message leaves the place as it was.
    if (reader.LastNumber()) after = reader.LastNumber();
    {
      const MutexLock lock(resumeMutex_);
      // Here the client's place may lag behind this loop's. If 9 was the last message passed on
      // and 7 the last heard, the loop goes on after 9, while a new connect starts after 7.
      if (!resumesAfterHeard_) {
        resumeAfter_ = after;
      } else if (!resumeAfter_) {
        resumeAfter_ = reader.Place();
      }
    }
    task.Sleep(TheHubIntervals().reconnect);
  }
  return kTaskFinished;
}

}  // namespace dqv
