#include "dqv/device/internal/eventposter.h"

namespace dqv {
namespace {

void Discard(WPARAM event, LPARAM /*unused*/) { EventDeleter()(reinterpret_cast<SQvNetDeviceEvent*>(event)); }

}  // namespace

void EventDeleter::operator()(SQvNetDeviceEvent* event) const {
  if (event->kind == SQvNetDeviceEvent::kServerMessage) delete reinterpret_cast<SQvNetDeviceMessage*>(event->value);
  delete event;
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

}  // namespace dqv
