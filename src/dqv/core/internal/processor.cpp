/*
 * Reads the system's processor table into a `ProcessorRecord` and words such a record as one line
 * of text. `ReadProcessor` counts all processors but takes the details from the first alone, so
 * the text describes one processor and gives the number of them. `ProcessorText` appends its parts
 * in a fixed order to one shared text. The architecture decides how the level and the stepping are
 * to be read.
 */
#include "dqv/core/internal/processor.h"

#include "dqv/core/internal/systemtable.h"

namespace dqv {
namespace {

using Architecture = ProcessorRecord::Architecture;
using Type = ProcessorRecord::Type;
using Text = FixedText<255>;

void ReadEntry(std::string_view label, std::string_view value, ProcessorRecord& processor) {
  if (label == "vendor_id") {
    // `copy` writes no terminating zero, so the last byte is left alone for it; `ProcessorText`
    // prints the array as a C string.
    value.copy(processor.vendor.data(), processor.vendor.size() - 1);
  } else if (label == "cpu MHz") {
    // The number ends at the decimal point: "2893.202" gives 2893.
    processor.megahertz = TakeNumber<int>(value);
  } else if (label == "cpu family") {  // Only x86 has this entry.
    processor.architecture = Architecture::Intel;
    processor.level = TakeNumber<WORD>(value);
    // Families above 4 all count as Pentium here; `AppendLevel` tells them apart by the level.
    processor.type = processor.level == 3 ? Type::Intel386 : processor.level == 4 ? Type::Intel486 : Type::Pentium;
  } else if (label == "model") {
    // The model fills the high byte and the stepping the low one, in whichever order the lines
    // come. Model 158 with stepping 10 gives 0x9E0A.
    processor.revision |= static_cast<WORD>(TakeNumber<BYTE>(value) << 8);
  } else if (label == "stepping") {
    processor.revision |= TakeNumber<BYTE>(value);
  } else if (label == "flags") {
    processor.hasMmx = value.find(" mmx") != std::string_view::npos;
  }
}

const char* TypeName(Type type) {
  switch (type) {
    case Type::Intel386:
      return "Intel 386";
    case Type::Intel486:
      return "Intel 486";
    case Type::Pentium:
      return "Intel Pentium compatible";
    case Type::Mips:
      return "MIPS";
    case Type::Alpha:
      return "Alpha";
    default:
      return "Unknown";
  }
}

void AppendArchitecture(Architecture architecture, Text& text) {
  // The index is the numeric value of the architecture, so the order here must follow the
  // enumeration.
  constexpr std::array kNames = {"Intel", "MIPS", "Alpha", "PowerPC"};
  const auto code = static_cast<unsigned>(architecture);
  if (code < kNames.size()) {
    text.AppendFormat("Architecture: %s, ", kNames[code]);
  } else if (architecture == Architecture::Unknown) {
    // `Unknown` gets no number, while another code outside the table is printed with its value.
    text += "Architecture: Unknown, ";
  } else {
    text.AppendFormat("Architecture: Unknown %u, ", code);
  }
}

struct NamedLevel {
  Architecture architecture;
  WORD level;
  const char* name;
};

constexpr WORD kPentiumLevel = 5;

// A level has a meaning only together with its architecture: 4 is an 80486, an R4000 or a 604.
constexpr NamedLevel kLevels[] = {
    {Architecture::Intel, 3, "80386"},
    {Architecture::Intel, 4, "80486"},
    {Architecture::Intel, kPentiumLevel, "Pentium"},
    {Architecture::Intel, 6, "Pentium II/Pro"},
    {Architecture::Mips, 4, "R4000"},
    {Architecture::PowerPc, 1, "601"},
    {Architecture::PowerPc, 3, "603"},
    {Architecture::PowerPc, 4, "604"},
    {Architecture::PowerPc, 6, "603+"},
    {Architecture::PowerPc, 9, "604+"},
    {Architecture::PowerPc, 20, "620"},
};

void AppendLevel(const ProcessorRecord& processor, Text& text) {
  const NamedLevel* named = std::ranges::find_if(kLevels, [&](const NamedLevel& candidate) {
    return candidate.architecture == processor.architecture && candidate.level == processor.level;
  });
  if (named != std::end(kLevels)) {
    text.AppendFormat("Level: %s, ", named->name);
    // The level alone is enough to go by, because 5 occurs in the table only for Intel.
    if (named->level == kPentiumLevel && processor.hasMmx) text += " MMX";
  } else {
    // Alpha has no names in the table, so its bare number is the regular wording and not a sign of
    // an unknown level.
    text.AppendFormat("Level: %s%u, ", processor.architecture == Architecture::Alpha ? "" : "Unknown ",
                      processor.level);
  }
}

// Splits the revision by decimal hundreds, not by bytes. The 0x9E0A of a newer Intel processor is
// 40458 and becomes "404-58"; PowerPC has a point in place of the dash.
void AppendStepping(const ProcessorRecord& processor, Text& text) {
  const unsigned hundreds = processor.revision / 100U;
  const unsigned rest = processor.revision % 100U;
  const bool isEarlyIntel =
      processor.architecture == Architecture::Intel && (processor.level == 3 || processor.level == 4);
  text += "Stepping: ";
  if (isEarlyIntel || processor.architecture == Architecture::Alpha) {
    // The hundreds are a character code: 6601 gives 66, which is B, and the rest 1, so "B1". Zero
    // hundreds add no letter, which keeps a zero byte out of the text.
    const char letter = static_cast<char>(hundreds);
    if (letter != '\0') text += {&letter, 1};
    text.AppendFormat("%u", rest);
  } else if (processor.architecture == Architecture::Mips) {
    text.AppendFormat("00%u", processor.revision);
  } else {
    text.AppendFormat("%u%c%u", hundreds, processor.architecture == Architecture::PowerPc ? '.' : '-', rest);
  }
}

}  // namespace

ProcessorRecord ReadProcessor(const char* table) {
  ProcessorRecord processor;
  ForEachEntry(table, ':', [&](std::string_view label, std::string_view value) {
    // The "processor" line opens each section, so it must be counted before the test below. From
    // the second section on, lines only count; otherwise the revision bits of several processors
    // would be merged.
    if (label == "processor") ++processor.count;
    if (processor.count == 1) ReadEntry(label, value, processor);
  });
  return processor;
}

Text ProcessorText(const ProcessorRecord& processor) {
  Text text;
  text.AppendFormat("Vendor: %s, ", processor.vendor[0] != '\0' ? processor.vendor.data() : "Unknown");
  // An absent speed is distinct from a speed of 0, which would be printed.
  if (processor.megahertz) {
    text.AppendFormat("Speed: %dMHz, ", *processor.megahertz);
  } else {
    text += "Speed: Unknown, ";
  }
  text.AppendFormat("Type: %s, Number Of Processors: %u, ", TypeName(processor.type), processor.count);
  AppendArchitecture(processor.architecture, text);
  AppendLevel(processor, text);
  AppendStepping(processor, text);
  return text;
}

}  // namespace dqv
