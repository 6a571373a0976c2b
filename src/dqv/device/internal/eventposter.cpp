#include "dqv/device/internal/eventposter.h"

#include <algorithm>
#include <utility>

#include "dqv/device/internal/deviceintervals.h"

namespace dqv {
namespace {

void Discard(WPARAM event, LPARAM /*unused*/) { EventDeleter()(reinterpret_cast<SQvNetDeviceEvent*>(event)); }

/// A deque's share and the allocator's headers, roughly.
constexpr std::size_t kQueueEntrySize = 64;

/// What a message costs while it waits: its event, its block, its entry in the window's queue and its text.
std::size_t RoomOf(const SQvNetDeviceMessage& message) {
  return sizeof(SQvNetDeviceEvent) + sizeof(SQvNetDeviceMessage) + sizeof(PostedMessage) + kQueueEntrySize +
         message.wholeText.capacity();
}

}  // namespace

void EventDeleter::operator()(SQvNetDeviceEvent* event) const {
  if (event->kind == SQvNetDeviceEvent::kServerMessage) delete reinterpret_cast<SQvNetDeviceMessage*>(event->value);
  delete event;
}

void PostedMessageDeleter::operator()(PostedMessage* posted) const { delete posted; }

PostedMessage::~PostedMessage() {
  if (poster_ != nullptr) poster_->GiveBack(room_, isHeld_);
}

void PostedMessage::Hold() {
  if (poster_ == nullptr || std::exchange(isHeld_, true)) return;
  poster_->Hold(room_);
}

void EventPoster::SetExiting(bool isExiting) {
  const MutexLock lock(mutex_);
  isExiting_ = isExiting;
  for (Waiter* waiter : waiters_) waiter->fits.NotifyOne();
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

void EventPoster::Post(std::unique_ptr<SQvNetDeviceMessage> message, std::optional<std::uint64_t> number) {
  message->posted.reset(new PostedMessage);
  PostedMessage& posted = *message->posted;
  posted.number = number;
  const std::size_t size = RoomOf(*message);
  {
    const MutexLock lock(mutex_);
    if (!isExiting_ && !Fits(size)) {
      Waiter waiter;
      waiter.size = size;
      waiters_.push_back(&waiter);
      waiter.fits.Wait(mutex_, [&]() REQUIRES(mutex_) { return isExiting_ || Fits(size); });
      std::erase(waiters_, &waiter);
    }
    if (isExiting_) return;
    pending_ += size;
    posted.stream = stream_;
    // The room that woke this one may hold the next one too.
    WakeOneThatFits();
  }
  posted.poster_ = shared_from_this();
  posted.room_ = size;
  OwnedEvent event(new SQvNetDeviceEvent{SQvNetDeviceEvent::kServerMessage});
  event->value = reinterpret_cast<std::intptr_t>(message.release());
  Post(std::move(event));
}

std::shared_ptr<MessageStream> EventPoster::BeginStream() {
  const MutexLock lock(mutex_);
  stream_ = std::make_shared<MessageStream>();
  return stream_;
}

bool EventPoster::Fits(std::size_t size) const {
  // One message longer than the bound goes alone, or it could never go.
  return pending_ == 0 || pending_ + size <= TheDeviceIntervals().pendingMessageBytes;
}

// A poster must never sleep for good while its message fits. It is woken, the first waiter that fits and then by that
// one the next, once the messages still on their way are no more than half the room that the observers do not hold:
// the client's thread hears and gives back those, so posters go on in batches, and at the latest when none is left.
// Observers that hold their messages in modal loops, waiting for later ones, so get every message that fits beside.
void EventPoster::WakeOneThatFits() {
  const std::size_t bound = TheDeviceIntervals().pendingMessageBytes;
  const std::size_t free = bound > held_ ? bound - held_ : 0;
  if (pending_ - held_ > free / 2) return;
  const auto fitting =
      std::ranges::find_if(waiters_, [&](const Waiter* waiter) REQUIRES(mutex_) { return Fits(waiter->size); });
  if (fitting != waiters_.end()) (*fitting)->fits.NotifyOne();
}

void EventPoster::Hold(std::size_t room) {
  const MutexLock lock(mutex_);
  held_ += room;
  WakeOneThatFits();
}

void EventPoster::GiveBack(std::size_t room, bool wasHeld) {
  const MutexLock lock(mutex_);
  pending_ -= room;
  if (wasHeld) held_ -= room;
  WakeOneThatFits();
}

}  // namespace dqv
