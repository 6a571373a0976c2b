#pragma once

#include <link.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace dqv {

inline constexpr std::size_t kMaxMappings = 65536;

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  std::uint64_t fileOffset = 0;
  bool isReadable = false;
  /// A zero byte follows. Empty for plain memory; the kernel's own areas have a name in brackets.
  std::string_view path;
};

/// Takes the picture that the functions below look at. Called once, with the other threads stopped.
void ReadMemoryMap();

/// In the order of their addresses.
std::span<const Mapping> Mappings();
/// Null when nothing is mapped there.
const Mapping* FindMapping(std::uintptr_t address);

/// The loader's record of the program or library that holds the address; null when there is none.
const link_map* FindModule(std::uintptr_t address);
/// The full path, followed by a zero byte. Empty for a null module.
std::string_view ModulePath(const link_map* module);

/// A place in a module's file that does not depend on where the module was loaded.
struct AddressDetails {
  std::string_view module = "";
  unsigned section = 0;
  std::uint64_t offset = 0;
};

/// All empty when the address lies in no section of a module whose file can be read.
AddressDetails GetAddrDetails(std::uintptr_t address);

}  // namespace dqv
