#include "dqv/core/internal/crash/memorymap.h"

#include <dlfcn.h>

#include "dqv/core/internal/fixedsize.h"
#include "dqv/core/internal/systemtable.h"

namespace dqv {
namespace {

constinit FixedList<Mapping, kMaxMappings> mappings;
constinit FixedText<1 << 20> paths;

std::string_view KeepPath(std::string_view path) {
  if (path.empty()) return "";
  const std::size_t at = paths.View().size();
  paths += path;
  const std::string_view kept = paths.View().substr(at);
  paths.AppendFormat("%c", '\0');
  return kept;
}

std::string_view TakeWord(std::string_view& text) {
  const std::string_view word = text.substr(0, text.find(' '));
  text = Trimmed(text.substr(word.size()));
  return word;
}

/// "START-END RIGHTS OFFSET DEVICE INODE PATH"
Mapping ParseMapping(std::string_view line) {
  Mapping mapping;
  mapping.start = TakeNumber<std::uintptr_t>(line, 16);
  mapping.end = TakeNumber<std::uintptr_t>(line, 16);
  mapping.isReadable = TakeWord(line).starts_with('r');
  mapping.fileOffset = TakeNumber<std::uint64_t>(line, 16);
  TakeWord(line);
  TakeWord(line);
  mapping.path = KeepPath(line);
  return mapping;
}

template <class Record>
bool ReadAt(const Descriptor& file, std::uint64_t offset, Record& record) {
  return pread(file.Get(), &record, sizeof record, static_cast<off_t>(offset)) == sizeof record;
}

}  // namespace

void ReadMemoryMap() {
  // The table of the process as a whole is empty once its main thread has ended.
  ForEachLine("/proc/thread-self/maps", [](std::string_view line) { mappings.Add(ParseMapping(line)); });
}

std::span<const Mapping> Mappings() { return mappings; }

const Mapping* FindMapping(std::uintptr_t address) {
  const Mapping* found = std::ranges::upper_bound(mappings, address, {}, &Mapping::end);
  return found != mappings.end() && found->start <= address ? found : nullptr;
}

const link_map* FindModule(std::uintptr_t address) {
  dl_find_object found{};
  return _dl_find_object(reinterpret_cast<void*>(address), &found) == 0 ? found.dlfo_link_map : nullptr;
}

std::string_view ModulePath(const link_map* module) {
  // The loader has no name for the program, and may know a library by a relative one.
  const Mapping* mapping = module != nullptr ? FindMapping(reinterpret_cast<std::uintptr_t>(module->l_ld)) : nullptr;
  return mapping != nullptr ? mapping->path : "";
}

AddressDetails GetAddrDetails(std::uintptr_t address) {
  const link_map* module = FindModule(address);
  const std::string_view path = ModulePath(module);
  const Descriptor file(open(path.data(), O_RDONLY | O_CLOEXEC));
  Elf64_Ehdr header{};
  if (!ReadAt(file, 0, header)) return {};

  Elf64_Shdr section{};
  for (unsigned number = 1; number < header.e_shnum; ++number) {
    if (!ReadAt(file, header.e_shoff + number * sizeof section, section)) break;
    const std::uint64_t offset = address - module->l_addr - section.sh_addr;
    const bool isInPlace = (section.sh_flags & (SHF_ALLOC | SHF_TLS)) == SHF_ALLOC;
    if (isInPlace && offset <= section.sh_size) return {path, number, offset};
  }
  return {};
}

}  // namespace dqv
