/*
 * Writes the text report in sections: heading, system, exception and call stack. `CreateReport`
 * gives the first three an attempt each, so that a failure in one does not cost the next, and
 * `AddCallStack` divides its own work into two. The sections share only the file and the offset
 * from UTC, which has to be refreshed before the heading prints the time. Lines are built in texts
 * of fixed size, without the heap.
 */
#include "dqv/core/internal/crash/report.h"

#include <ctime>

#include "dqv/core/internal/crash/attempt.h"
#include "dqv/core/internal/crash/crashfiles.h"
#include "dqv/core/internal/crash/exceptioncode.h"
#include "dqv/core/internal/crash/memorymap.h"
#include "dqv/core/internal/crash/registers.h"
#include "dqv/core/internal/crash/symbols.h"
#include "dqv/core/internal/memorystatus.h"
#include "dqv/core/internal/osversion.h"
#include "dqv/core/internal/processor.h"
#include "dqv/core/internal/versiontext.h"

namespace dqv {
namespace {

using Line = FixedText<2047>;

// In seconds, positive east of Greenwich. While it is zero, the report shows UTC.
long utcOffset = 0;

// Each piece becomes a `string_view`, so a plain character pointer must be terminated and not
// null.
template <class... Pieces>
void AddToReport(int file, const Pieces&... pieces) {
  for (const std::string_view piece : {std::string_view(pieces)...}) WriteBytes(file, piece.data(), piece.size());
}

void UpdateUtcOffset() {
  const std::time_t now = std::time(nullptr);
  // A failed conversion leaves the earlier offset in place.
  if (std::tm local{}; localtime_r(&now, &local) != nullptr) utcOffset = local.tm_gmtoff;
}

/// Even `gmtime_r` takes the lock of the time zone.
FixedText<31> LocalTimeText() {
  using namespace std::chrono;
  // The offset is added before the split into date and time, so the date follows: 23:30 UTC with
  // an offset of 7200 gives 01:30 on the next day.
  const sys_seconds now(seconds(std::time(nullptr) + utcOffset));
  const year_month_day date(floor<days>(now));
  const hh_mm_ss time(now - floor<days>(now));
  FixedText<31> text;
  text.AppendFormat("%02ld:%02ld:%02ld %d/%02u/%02u", time.hours().count(), time.minutes().count(),
                    time.seconds().count(), int{date.year()}, unsigned{date.month()}, unsigned{date.day()});
  return text;
}

void AddHeading(int file) {
  AddToReport(file, "Exception report created by \r\nCreated time Created time  ", LocalTimeText().View(), "\r\n");
  AddToReport(file, RunningProgramVersionText().View());
}

void AddSystemDetails(int file) {
  AddToReport(file, "\r\n===================================================\r\n\r\n");
  const auto system = OperatingSystemText(RunningOsVersion());
  AddToReport(file, "System details:\r\n---------------\r\n\r\nOperating System:      ",
              system.IsEmpty() ? "Could not get OS version" : system.View(), "\r\n");
  AddToReport(file, "Processor Information: ", ProcessorText(ReadProcessor()).View());
  AddToReport(file, "\r\nMemory Information:    ", MemoryText().View());
}

void AddExceptionDetails(int file, const ExceptionPointers& crash) {
  const DWORD code = ExceptionCodeOf(crash);
  Line line = "\r\nException Details:\r\n------------------\r\n\r\n";
  line.AppendFormat("Exception code: %08X ", code);
  AddToReport(file, line.View(), GetExceptionString(code, crash.info->si_signo));

  // This is where the thread was executing, not the data address that it may have failed to reach.
  const std::uintptr_t address = ProgramCounter(*crash.context);
  const AddressDetails details = GetAddrDetails(address);
  line = "\r\nFault address:  ";
  // Section 1 and offset 0x1A2B appear as "01:00001A2B". The module is written separately, so the
  // line's capacity cannot cut it off.
  line.AppendFormat("%016lX %02X:%08lX ", address, details.section, details.offset);
  AddToReport(file, line.View(), details.module, "\r\n");
}

void AddFrame(int file, const StackFrame& frame, const Symbol& symbol) {
  Line line;
  line.AppendFormat("%016lX:%016lX  ", frame.programCounter, frame.stackPointer);
  if (!symbol.function.IsEmpty()) {
    line += BaseName(ModulePath(FindModule(frame.instruction)));
    // The distance is in hexadecimal: 0x401136 in a function that starts at 0x401120 gives "+16".
    line.AppendFormat(" %s+%lX", symbol.function.Terminated(), frame.programCounter - symbol.start);
  } else {
    // Without a function name, the place in the module still lets the frame be looked up later.
    const AddressDetails details = GetAddrDetails(frame.programCounter);
    line.AppendFormat("%04X:%08lX ", details.section, details.offset);
    line += details.module;
  }
  if (!symbol.file.empty()) {
    line += "  ";
    line += BaseName(symbol.file);
    line.AppendFormat(" line %d", symbol.line);
  }
  // The line end is not part of `line`, so even a text cut off at 2047 bytes ends properly.
  AddToReport(file, line.View(), "\r\n");
}

void AddCallStack(int file, const ExceptionPointers& crash) {
  // Static, so that it takes no room on the signal stack and outlives the symbol table, which
  // keeps a pointer to it.
  static constinit CallStack stack;
  StackWalk(crash, stack);

  // Declared outside both attempts, so that the second goes on where the first ended. If the
  // lookup for the fourth of ten frames crashes, three are already written and the second attempt
  // writes the other seven without symbols.
  const StackFrame* next = stack.begin();
  Attempt([&] {
    AddToReport(file, "\r\nCall stack:\r\n-----------\r\n\r\n",
                "Address   Frame    Moulde     Function\t\t\t        SourceFile\r\n");
    // Created inside the attempt, because opening the debug information can fail like any lookup.
    const SymbolTable symbols(stack);
    for (; next != stack.end(); ++next) AddFrame(file, *next, symbols.Find(next->instruction));
  });
  // Frames are left over when reading the symbols crashed or took too long.
  Attempt([&] {
    for (; next != stack.end(); ++next) AddFrame(file, *next, {});
  });
}

}  // namespace

void RememberTimeZone() { UpdateUtcOffset(); }

void CreateReport(int file, const ExceptionPointers& crash) {
  // Summer time may have begun since the load. If a stopped thread has the zone's lock, the earlier offset will do.
  Attempt(UpdateUtcOffset, std::chrono::seconds(1));
  Attempt([&] { AddHeading(file); });
  Attempt([&] { AddSystemDetails(file); });
  Attempt([&] { AddExceptionDetails(file, crash); });
  AddCallStack(file, crash);
}

}  // namespace dqv
