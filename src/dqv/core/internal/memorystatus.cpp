/*
 * Sums up the memory of the machine and of the current process in one line of fixed-size text.
 * `MemoryText` takes three readings, from the /proc tables, the resource limit and the auxiliary
 * vector, and then formats them. A figure whose label is absent stays 0.
 */
#include "dqv/core/internal/memorystatus.h"

#include <sys/auxv.h>
#include <sys/resource.h>

#include <bit>

#include "dqv/core/internal/systemtable.h"

namespace dqv {
namespace {

/// In KB.
struct ProcessMemory {
  std::uint64_t mapped = 0;
  std::uint64_t resident = 0;
  std::uint64_t mostResident = 0;
};

ProcessMemory ReadProcessMemory() {
  ProcessMemory memory;
  ForEachEntry("/proc/thread-self/status", ':', [&](std::string_view label, std::string_view value) {
    // A value reads like "5120 kB". `TakeNumber` stops at the blank, and the kernel's unit is
    // already the one wanted.
    if (label == "VmSize") memory.mapped = TakeNumber<std::uint64_t>(value);
    if (label == "VmRSS") memory.resident = TakeNumber<std::uint64_t>(value);
    if (label == "VmHWM") memory.mostResident = TakeNumber<std::uint64_t>(value);
  });
  return memory;
}

/// In KB. The kernel puts the program's name just below the top of the address space.
std::uint64_t AddressSpace() {
  // Preset to no limit, so that a failing call leaves only the address space as the bound.
  rlimit limit{.rlim_cur = RLIM_INFINITY, .rlim_max = RLIM_INFINITY};
  getrlimit(RLIMIT_AS, &limit);
  // A name at 0x7FFD12345FE0 rounds up to 2^47 bytes, which makes 137438953472 KB. A lower process
  // limit wins.
  return std::min<std::uint64_t>(limit.rlim_cur, std::bit_ceil(getauxval(AT_EXECFN))) / 1024;
}

}  // namespace

PhysicalMemory ReadPhysicalMemory(const char* table) {
  PhysicalMemory memory;
  ForEachEntry(table, ':', [&](std::string_view label, std::string_view value) {
    if (label == "MemTotal") memory.total = TakeNumber<std::uint64_t>(value);
    if (label == "MemAvailable") memory.available = TakeNumber<std::uint64_t>(value);
  });
  return memory;
}

FixedText<319> MemoryText() {
  const PhysicalMemory physical = ReadPhysicalMemory();
  const ProcessMemory process = ReadProcessMemory();
  const std::uint64_t addressSpace = AddressSpace();
  FixedText<319> text;
  text.AppendFormat("Memory Used %d%%, Total Physical Memory %luKB, Physical Memory Available %luKB, ",
                    physical.PercentUsed(), physical.total, physical.available);
  // The inner minimum keeps the unsigned difference from wrapping when more is mapped than the
  // computed space.
  text.AppendFormat("Total Virtual Memory %luKB, Available Virtual Memory %luKB, ", addressSpace,
                    addressSpace - std::min(process.mapped, addressSpace));
  text.AppendFormat("Working Set Min: %luKB Max: %luKB .\r\n", process.resident, process.mostResident);
  return text;
}

}  // namespace dqv
