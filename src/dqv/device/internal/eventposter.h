#pragma once

#include <atomic>
#include <cstring>
#include <memory>

#include "dqv/device/qvnetdevicemsg.h"
#include "dqv/platform/base/internal/text.h"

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

/// The way from any thread to the client's window. An event that reaches no handler is freed.
class EventPoster {
 public:
  void SetWindow(HWND window) { window_ = window; }
  void SetExiting(bool isExiting) { isExiting_ = isExiting; }
  bool IsExiting() const { return isExiting_; }

  void Post(OwnedEvent event) const;
  void Post(int kind, std::string_view text, std::intptr_t value = 0) const;

 private:
  std::atomic<HWND> window_ = nullptr;
  std::atomic<bool> isExiting_ = false;
};

}  // namespace dqv
