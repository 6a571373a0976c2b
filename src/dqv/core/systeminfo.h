#pragma once

#include <array>
#include <optional>

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// A system's processors, described by the first of them.
struct ProcessorRecord {
  /// Every x86 processor counts as `Intel`, whoever made it.
  enum class Architecture : WORD { Intel, Mips, Alpha, PowerPc, Unknown = 0xFFFF };
  enum class Type { Unknown = 0, Intel386 = 386, Intel486 = 486, Pentium = 586, Mips = 4000, Alpha = 21064 };

  std::array<char, 64> vendor{};  ///< Ends in a zero byte; empty when unknown.
  std::optional<int> megahertz{};
  Type type = Type::Unknown;
  DWORD count = 0;
  Architecture architecture = Architecture::Unknown;
  WORD level = 0;     ///< On x86 the family.
  WORD revision = 0;  ///< On x86 the model in the high byte and the stepping in the low one.
  bool hasMmx = false;
};

/// The processors as they were at construction.
class DQV_API CProcessorInfo {
 public:
  CProcessorInfo();
  virtual ~CProcessorInfo() = default;

  /// Vendor, speed, type, number, architecture, level and stepping in one line without a line end.
  CString GetProcessorName() const;

 private:
  ProcessorRecord processor_;
};

class DQV_API CMemoryInfo {
 public:
  /// One line, ending in CRLF, with the present figures. Virtual memory is this process's address space. Linux sets no
  /// bounds on a working set, so its "Min" is what the process has in memory now and its "Max" the most it ever had.
  CString GetMemoryInfo() const;
};

}  // namespace dqv
