#include "dqv/core/internal/crash/dumpmemory.h"

#include <cstring>

#include "dqv/core/internal/crash/attempt.h"
#include "dqv/core/internal/crash/memorymap.h"
#include "dqv/core/internal/crash/registers.h"
#include "dqv/core/internal/crash/threads.h"
#include "dqv/core/internal/fixedsize.h"

namespace dqv {
namespace {

constexpr std::size_t kMaxStackBytes = 256 << 10;
constexpr std::size_t kMaxOverflow = 1 << 20;

constinit FixedList<MemoryRange, 2 * kMaxThreads> ranges;

void Add(const void* start, std::size_t size) { ranges.Add({reinterpret_cast<std::uintptr_t>(start), size}); }

void AddStack(const StoppedThread& thread) {
  const ucontext_t* context = thread.context;
  const Mapping* stack = context != nullptr ? FindMapping(thread.stackTop - 1) : nullptr;
  // A stack pointer far from the thread's own stack, such as a coroutine's, may point into the heap.
  if (stack == nullptr || StackPointer(*context) + kMaxOverflow < stack->start) return;
  const std::uintptr_t start = std::max(StackPointer(*context) - kRedZone, stack->start);
  if (start < thread.stackTop) ranges.Add({start, std::min(thread.stackTop - start, kMaxStackBytes)});
}

/// A module's first page holds its build id. The kernel's own module has no file, so it is taken whole.
void AddModuleHeaders() {
  for (const Mapping& mapping : Mappings()) {
    if (mapping.path == "[vdso]") {
      ranges.Add({mapping.start, mapping.end - mapping.start});
    } else if (mapping.isReadable && mapping.fileOffset == 0 && mapping.path.starts_with('/') &&
               FindModule(mapping.start) != nullptr) {
      ranges.Add({mapping.start, PAGE_SIZE});
    }
  }
}

/// A debugger gets from the program's dynamic section to the loader's list, and from there to each library.
void AddLoaderList() {
  const link_map* program = _r_debug.r_map;
  for (const Elf64_Dyn* entry = program->l_ld;; ++entry) {
    if (entry->d_tag == DT_DEBUG) ranges.Add({entry->d_un.d_ptr, sizeof(r_debug_extended)});
    if (entry->d_tag != DT_NULL) continue;
    Add(program->l_ld, (entry + 1 - program->l_ld) * sizeof *entry);
    break;
  }
  for (const link_map* module = program; module != nullptr && !ranges.IsFull(); module = module->l_next) {
    Add(module, sizeof *module);
    Add(module->l_name, std::strlen(module->l_name) + 1);
  }
}

}  // namespace

std::span<const MemoryRange> ChooseMemoryToDump() {
  Attempt([] { std::ranges::for_each(StoppedThreads(), AddStack); });
  Attempt(AddModuleHeaders);
  Attempt(AddLoaderList);
  return ranges;
}

}  // namespace dqv
