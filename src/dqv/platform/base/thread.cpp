#include "dqv/platform/base/thread.h"

#include <sys/mman.h>

namespace dqv {
namespace {

// Only address space until a handler runs on it. Reading debug information is what needs the room.
constexpr std::size_t kSize = 512 << 10;

}  // namespace

SignalStack::SignalStack() {
  if (sigaltstack(nullptr, &earlier_) != 0 || earlier_.ss_size >= kSize) return;
  void* memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return;
  const stack_t stack{.ss_sp = memory, .ss_flags = 0, .ss_size = kSize};
  if (sigaltstack(&stack, nullptr) == 0) {
    memory_ = memory;
  } else {
    munmap(memory, kSize);
  }
}

SignalStack::~SignalStack() {
  // On any other thread the memory has to stay, since its own thread may still take a signal on it.
  stack_t stack{};
  if (memory_ == nullptr || sigaltstack(nullptr, &stack) != 0 || stack.ss_sp != memory_) return;
  if (sigaltstack(&earlier_, nullptr) == 0) munmap(memory_, kSize);
}

}  // namespace dqv
