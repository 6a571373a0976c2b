#pragma once

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "dqv/device/qvnetdevicemsg.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {

/// Up to the first zero byte, or the whole field when it has none.
template <std::size_t size>
std::string_view FixedText(const char (&field)[size]) {
  return {field, strnlen(field, size)};
}

/// Cuts the text so that it fits with its terminating zero.
template <std::size_t size>
void SetFixedText(char (&field)[size], std::string_view text) {
  field[CutToSize(text, size - 1).copy(field, size)] = '\0';
}

/// Frees an event together with the message that it may own.
struct EventDeleter {
  void operator()(SQvNetDeviceEvent* event) const;
};
using OwnedEvent = std::unique_ptr<SQvNetDeviceEvent, EventDeleter>;

/// The `lParam` that tells a posted `ServerMessage` from a posted `SQvNetDeviceEvent`, whose `lParam` is 0.
inline constexpr LPARAM kServerMessageParam = SQvNetDeviceEvent::kServerMessage;

class EventPoster;

/// The messages of one connect to the message server.
struct MessageStream {
  /// Set once a connect to the same server has followed, which asks for its messages that were not heard again.
  bool isReplaced = false;
};

/// A message of the message server on its way to the client's thread. It holds only its own bytes, and gives its room
/// back to the poster however it ends.
struct ServerMessage {
  ServerMessage() = default;
  ServerMessage(const ServerMessage&) = delete;
  ServerMessage& operator=(const ServerMessage&) = delete;
  ~ServerMessage();

  /// What it costs while it waits, its entry in the window's queue included.
  std::size_t Size() const;

  DWORD source = 0;
  DWORD kind = 0;
  std::string recorderId;
  std::string text;
  /// Set only by a provider that numbers its messages.
  std::optional<std::uint64_t> number;
  /// The stream that it came on; set when it is posted.
  std::shared_ptr<const MessageStream> stream;

 private:
  friend class EventPoster;
  std::shared_ptr<EventPoster> poster_;
  std::size_t room_ = 0;
};

/// The way from any thread to the client's window. An event that reaches no handler is freed. Server messages that
/// have not reached their handler yet are bounded by bytes: past the bound, the thread that posts one waits.
class EventPoster : public std::enable_shared_from_this<EventPoster> {
 public:
  void SetWindow(HWND window) { window_ = window; }
  /// Also lets every waiting server message go, which is then dropped.
  void SetExiting(bool isExiting);
  bool IsExiting() const { return isExiting_; }

  void Post(OwnedEvent event) const;
  void Post(int kind, std::string_view text, std::intptr_t value = 0) const;
  /// Waits while the bound is reached, unless exiting. Any thread may call.
  void Post(std::unique_ptr<ServerMessage> message);
  /// Server messages posted from now on belong to a new stream. Call it only while no provider's thread posts.
  void BeginStream(bool isSameServer);
  /// Whether the message came on the stream that the last `BeginStream` began.
  bool IsOnCurrentStream(const ServerMessage& message);

 private:
  friend struct ServerMessage;
  void GiveBack(std::size_t room);

  std::atomic<HWND> window_ = nullptr;
  std::atomic<bool> isExiting_ = false;
  Mutex mutex_;
  ConditionVariable hasRoom_;
  std::size_t pending_ GUARDED_BY(mutex_) = 0;
  int waiting_ GUARDED_BY(mutex_) = 0;  ///< Posters of server messages that wait for room.
  std::shared_ptr<MessageStream> stream_ GUARDED_BY(mutex_) = std::make_shared<MessageStream>();
};

}  // namespace dqv
