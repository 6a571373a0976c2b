#include "dqv/device/internal/eventposter.h"

#include "dqv/device/internal/deviceintervals.h"

namespace dqv {
namespace {

void Discard(WPARAM event, LPARAM /*unused*/) { EventDeleter()(reinterpret_cast<SQvNetDeviceEvent*>(event)); }

void DiscardServerMessage(WPARAM message, LPARAM /*unused*/) { delete reinterpret_cast<ServerMessage*>(message); }

/// A deque's share and the allocator's headers, roughly.
constexpr std::size_t kQueueEntrySize = 64;

}  // namespace

void EventDeleter::operator()(SQvNetDeviceEvent* event) const {
  if (event->kind == SQvNetDeviceEvent::kServerMessage) delete reinterpret_cast<SQvNetDeviceMessage*>(event->value);
  delete event;
}

ServerMessage::~ServerMessage() {
  if (poster_ != nullptr) poster_->GiveBack(room_);
}

std::size_t ServerMessage::Size() const {
  return sizeof(ServerMessage) + kQueueEntrySize + recorderId.capacity() + text.capacity();
}

void EventPoster::SetExiting(bool isExiting) {
  {
    const MutexLock lock(mutex_);
    isExiting_ = isExiting;
  }
  hasRoom_.NotifyAll();
}

void EventPoster::Post(OwnedEvent event) const {
  const auto address = reinterpret_cast<WPARAM>(event.release());
  if (isExiting_ || !PostMessage(window_, kNetDeviceMessage, address, 0, Discard)) Discard(address, 0);
}

void EventPoster::Post(int kind, std::string_view text, std::intptr_t value) const {
  OwnedEvent event(new SQvNetDeviceEvent{kind, value});
  SetFixedText(event->text, text);
  Post(std::move(event));
}

void EventPoster::Post(std::unique_ptr<ServerMessage> message) {
  const std::size_t size = message->Size();
  {
    const MutexLock lock(mutex_);
    ++waiting_;
    // One message longer than the bound goes alone, or it could never go.
    hasRoom_.Wait(mutex_, [&]() REQUIRES(mutex_) {
      return isExiting_ || pending_ == 0 || pending_ + size <= TheDeviceIntervals().pendingMessageBytes;
    });
    --waiting_;
    if (isExiting_) return;
    pending_ += size;
    message->stream = stream_;
  }
  message->poster_ = shared_from_this();
  message->room_ = size;
  const auto address = reinterpret_cast<WPARAM>(message.release());
  if (isExiting_ || !PostMessage(window_, kNetDeviceMessage, address, kServerMessageParam, DiscardServerMessage)) {
    DiscardServerMessage(address, 0);
  }
}

void EventPoster::BeginStream(bool isSameServer) {
  const MutexLock lock(mutex_);
  stream_->isReplaced = isSameServer;
  stream_ = std::make_shared<MessageStream>();
}

bool EventPoster::IsOnCurrentStream(const ServerMessage& message) {
  const MutexLock lock(mutex_);
  return message.stream == stream_;
}

void EventPoster::GiveBack(std::size_t room) {
  const MutexLock lock(mutex_);
  pending_ -= room;
  // Waking the posters for every message that is heard would cost more than hearing it, so they go on in batches.
  if (waiting_ > 0 && pending_ <= TheDeviceIntervals().pendingMessageBytes / 2) hasRoom_.NotifyAll();
}

}  // namespace dqv
