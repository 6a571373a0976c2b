/*
 * Gives the input to the readers of system and processor data, and checks that their texts keep
 * the fixed parts.
 */
#include "dqv/core/internal/osversion.h"
#include "dqv/core/internal/processor.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  static const test::ScratchFolder scratch;
  scratch.Write("table", input);
  const std::string table = scratch.Native("table");
  Check(OperatingSystemText(RunningOsVersion(table.c_str())).View().find(", kernel ") != std::string_view::npos);
  Check(ProcessorText(ReadProcessor(table.c_str())).View().find("Stepping: ") != std::string_view::npos);
}
