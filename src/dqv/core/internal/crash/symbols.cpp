#include "dqv/core/internal/crash/symbols.h"

#include <backtrace.h>

#include "dqv/core/internal/crash/memorymap.h"

// The C++ run time's demangler, in the form that does not allocate. Returns 0 on success.
extern "C" int __gcclibcxx_demangle_callback(const char* name, void (*append)(const char*, std::size_t, void*),
                                             void* argument);

namespace dqv {
namespace {

const CallStack* wantedStack = nullptr;

bool IsWanted(const link_map* module) {
  return std::ranges::any_of(*wantedStack,
                             [&](const StackFrame& frame) { return FindModule(frame.instruction) == module; });
}

void IgnoreError(void* /*symbol*/, const char* /*message*/, int /*error*/) {}

void SetFunction(void* argument, std::uintptr_t /*address*/, const char* name, std::uintptr_t start,
                 std::uintptr_t /*size*/) {
  if (name == nullptr) return;
  Symbol& symbol = *static_cast<Symbol*>(argument);
  symbol.start = start;
  const auto append = [](const char* piece, std::size_t size, void* to) {
    static_cast<Symbol*>(to)->function += {piece, size};
  };
  // A C function named "f" would be taken for the type float.
  const bool isMangled = std::string_view(name).starts_with("_Z");
  if (!isMangled || __gcclibcxx_demangle_callback(name, append, &symbol) != 0) symbol.function = name;
}

/// Called for each inlined function from the innermost outwards, so the last call counts.
int SetLine(void* argument, std::uintptr_t /*address*/, const char* file, int line, const char* /*function*/) {
  Symbol& symbol = *static_cast<Symbol*>(argument);
  symbol.file = file != nullptr ? file : "";
  symbol.line = line;
  return 0;
}

}  // namespace

SymbolTable::SymbolTable(const CallStack& stack)
    : state_(backtrace_create_state("/proc/thread-self/exe", 0, IgnoreError, nullptr)) {
  wantedStack = &stack;
}

Symbol SymbolTable::Find(std::uintptr_t address) const {
  Symbol symbol;
  if (state_ == nullptr) return symbol;
  backtrace_syminfo(state_, address, SetFunction, IgnoreError, &symbol);
  backtrace_pcinfo(state_, address, SetLine, IgnoreError, &symbol);
  return symbol;
}

/// The linker sends libbacktrace's call of `dl_iterate_phdr` here. The real one takes the loader's lock, and would have
/// it read the debug information of every library. It uses only the two members that are filled.
extern "C" int __wrap_dl_iterate_phdr(int (*visit)(dl_phdr_info*, std::size_t, void*), void* argument) {
  for (const link_map* module = _r_debug.r_map; module != nullptr; module = module->l_next) {
    const bool isProgram = module == _r_debug.r_map;
    if (!isProgram && !IsWanted(module)) continue;
    dl_phdr_info info{};
    info.dlpi_addr = module->l_addr;
    info.dlpi_name = isProgram ? "" : ModulePath(module).data();
    visit(&info, sizeof info, argument);
  }
  return 0;
}

}  // namespace dqv
