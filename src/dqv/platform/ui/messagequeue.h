#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "dqv/platform/base/types.h"

namespace dqv {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

/// Names a window. A handle is never reused, so any thread may keep one and post to it after the window is gone.
using HWND = struct WindowHandle*;

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;

// The `wParam` of `WM_KEYDOWN`. A letter, a digit or the blank is its own upper-case ASCII code.
inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_DELETE = 0x2E;

/// The `lParam` of `WM_SIZE` holds the width in its low word and the height in the next.
constexpr LPARAM MAKELPARAM(int low, int high) { return (low & 0xFFFF) | LPARAM{high & 0xFFFF} << 16; }

/// Queues a message for the thread that created the window. Any thread may post, and posts keep their order. FALSE when
/// there is no such window. `discard` gets the parameters if the message was accepted but its window dies first.
DQV_API BOOL PostMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                         void (*discard)(WPARAM, LPARAM) = nullptr);

/// Posts the record's address as `lParam`. The window's handler then owns the record; one that reaches no handler is
/// freed here or by the queue.
template <class Record>
BOOL PostRecord(HWND window, UINT message, WPARAM wParam, std::unique_ptr<Record> record) {
  const auto discard = [](WPARAM, LPARAM address) { delete reinterpret_cast<Record*>(address); };
  const auto address = reinterpret_cast<LPARAM>(record.release());
  if (PostMessage(window, message, wParam, address, discard)) return TRUE;
  discard(wParam, address);
  return FALSE;
}

DQV_API BOOL IsWindow(HWND window);

// Every thread has a queue of its own, which needs no display. The functions below work on the caller's, and a handler
// may call them again, as a modal window does.

/// Delivers the messages and timer ticks that are due now, without waiting. Returns how many there were.
DQV_API int PumpMessages();

/// Delivers messages as they arrive until `isDone` answers true, which it is asked after each round of them, or the
/// time is up. Returns its last answer.
DQV_API bool PumpMessagesUntil(const std::function<bool()>& isDone, std::chrono::milliseconds timeout);

/// For a client with an event loop of its own: readable whenever `PumpMessages` has something to deliver. Watch it, but
/// neither read nor close it.
DQV_API int MessageQueueDescriptor();

}  // namespace dqv
