#include "dqv/platform/base/thread.h"

#include <sys/mman.h>

#include <csignal>

namespace dqv {
namespace {

// Only address space until a handler runs on it.
constexpr std::size_t kSize = 256 << 10;

}  // namespace

SignalStack::SignalStack() {
  stack_t stack{};
  if (sigaltstack(nullptr, &stack) != 0 || (stack.ss_flags & SS_DISABLE) == 0) return;
  void* memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return;
  memory_ = memory;
  stack = {.ss_sp = memory_, .ss_flags = 0, .ss_size = kSize};
  sigaltstack(&stack, nullptr);
}

SignalStack::~SignalStack() {
  // On any other thread the memory has to stay, since its own thread may still take a signal on it.
  stack_t stack{};
  if (memory_ == nullptr || sigaltstack(nullptr, &stack) != 0 || stack.ss_sp != memory_) return;
  stack.ss_flags = SS_DISABLE;
  if (sigaltstack(&stack, nullptr) == 0) munmap(memory_, kSize);
}

}  // namespace dqv
