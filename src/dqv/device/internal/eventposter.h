#pragma once

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

class EventPoster;

/// The server that a run of connects to the message server has reached, as its provider sees it.
struct HeardServer {
  /// The number of the last message from it that the observers were told of.
  std::optional<std::uint64_t> lastHeard;
};

/// The messages of one connect to the message server.
struct MessageStream {
  /// Set on the client's thread once the connect has returned, before any of its messages is heard.
  std::shared_ptr<HeardServer> server;
};

/// What the library keeps with a message of the message server that it posts: its number, its stream, and its room,
/// which it gives back to the poster however the message ends.
struct PostedMessage {
  PostedMessage() = default;
  PostedMessage(const PostedMessage&) = delete;
  PostedMessage& operator=(const PostedMessage&) = delete;
  ~PostedMessage();

  /// Called as its observers are told of it: its room is no longer on its way to the client's thread.
  void Hold();

  /// Set only by a provider that numbers its messages.
  std::optional<std::uint64_t> number;
  std::shared_ptr<const MessageStream> stream;

 private:
  friend class EventPoster;
  std::shared_ptr<EventPoster> poster_;
  std::size_t room_ = 0;
  bool isHeld_ = false;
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
  /// Posts it as an event of kind 6. Waits while the bound is reached, unless exiting. Any thread may call.
  void Post(std::unique_ptr<SQvNetDeviceMessage> message, std::optional<std::uint64_t> number);
  /// Server messages posted from now on belong to the stream that it returns. Call it only while no provider's thread
  /// posts.
  std::shared_ptr<MessageStream> BeginStream();

 private:
  friend struct PostedMessage;
  /// A poster that waits for room, with the room that it needs.
  struct Waiter {
    std::size_t size = 0;
    ConditionVariable fits;
  };

  bool Fits(std::size_t size) const REQUIRES(mutex_);
  void WakeOneThatFits() REQUIRES(mutex_);
  void Hold(std::size_t room);
  void GiveBack(std::size_t room, bool wasHeld);

  std::atomic<HWND> window_ = nullptr;
  std::atomic<bool> isExiting_ = false;
  Mutex mutex_;
  std::size_t pending_ GUARDED_BY(mutex_) = 0;
  std::size_t held_ GUARDED_BY(mutex_) = 0;          ///< The part of `pending_` whose observers are being told.
  std::vector<Waiter*> waiters_ GUARDED_BY(mutex_);  ///< In the order in which they began to wait.
  std::shared_ptr<MessageStream> stream_ GUARDED_BY(mutex_) = std::make_shared<MessageStream>();
};

}  // namespace dqv
