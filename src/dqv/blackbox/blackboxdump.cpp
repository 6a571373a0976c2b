// The trace dumps of `CBlackBoxData`.

#include <algorithm>

#include "dqv/blackbox/blackboxdata.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

// Names exist for codes 0 to 4, so the length units, from 5 upwards, give "Error".
const char* TraceNameOf(EBlackBoxUnit unit) {
  constexpr const char* kNames[] = {"Null", "kmh", "Mph", "C", "F"};
  return unit >= 0 && unit < std::ssize(kNames) ? kNames[unit] : "Error";
}

}  // namespace

void CBlackBoxData::TraceWalk(Direction direction, const CString& name, int withTime, int from, int to) {
  const int column = GetIdByName(name);
  if (column == -1) return;
  DebugTrace("\n===============================================================");
  // An open start of -1 needs no test of its own, because `max` picks the column's first valid
  // slot. An open end does, since `min` would keep the -1.
  const int low = std::max(from, GetSuoyinFirst(column));
  const int high = to == -1 ? GetSuoyinLast(column) : std::min(to, GetSuoyinLast(column));
  // The loop has no condition, as it ends when `FindValue` finds nothing more or lands outside the
  // range. With values at 10, 20 and 30 and a range of 15 to 25, it prints 20, then finds 30 and
  // stops.
  for (int slot = direction == Forwards ? low : high;; slot += direction) {
    double value = 0;
    COleDateTime time;
    // Without `withTime` no time is filled in, and the line shows a default-constructed one.
    slot = FindValue(direction, slot, column, value, withTime ? &time : nullptr);
    if (slot == -1 || slot < low || slot > high) return;
    DebugTrace("\n id = %d, Data = %.7lf, bOk = %d, Time=%s ", slot, value, 1, FormatBlackBoxTime(time));
  }
}

void CBlackBoxData::Test_Next(const CString& name, int withTime, int from, int to) {
  TraceWalk(Forwards, name, withTime, from, to);
}

void CBlackBoxData::Test_Pre(const CString& name, int withTime, int from, int to) {
  TraceWalk(Backwards, name, withTime, from, to);
}

void CBlackBoxData::Test_Item(const CString& name, int from, int to) {
  const int column = GetIdByName(name);
  if (column == -1) return;
  const int low = std::max(from, GetSuoyinFirst(column));
  // Unlike in the two walks, -1 does not mean an open end here: for a column with values it gives
  // an empty range.
  const int high = std::min(to, GetSuoyinLast(column));
  DebugTrace(
      "\n\n======================== Test_Item  name=%s, 原始长度 %d-%d,实际长度 %d-%d ======================"_ansi,
      name, from, to, low, high);
  // Prints every second in the range, empty ones included, where the value stays 0. It reads
  // through `GetDataByIndex`, so on a locked day all of them show as 0 and not valid.
  for (int slot = low; slot <= high; ++slot) {
    double value = 0;
    const int isValid = GetDataByIndex(column, slot, value, nullptr);
    DebugTrace("\n index = %d, Data = %.7lf, bOk = %d, bHaveData = %d ", slot, value, isValid, HaveData(slot));
  }
  DebugTrace("\n=================================\n");
}

void CBlackBoxData::Test_Unit(const CString& name) {
  const SBlackDataField* field = GetDataField(name);
  if (field == nullptr) return;
  DebugTrace("\n\n ========================Test_Unit name=%s ", name);
  // Lists the changes kept in the statistics, which are the day's first ten at most.
  for (int index = 0; index < field->nUintCount; ++index) {
    const SBlackDataUnit& range = field->units[index];
    DebugTrace("\n id=%d index = %d, TimeId = %s, Unit = %d ,UnitName = %s", index, range.nIndex,
               FormatBlackBoxTime(GetTimeByTimeIndex(range.nIndex)), range.eUnit, TraceNameOf(range.eUnit));
  }
  DebugTrace("\n=================================");
}

// The extremes are printed as logged, without conversion. A column without values shows its
// initial ones, a minimum of 99999 and a maximum of -99999.
void CBlackBoxData::Test_ItemInfo(const CString& name) {
  const SBlackDataField* field = GetDataField(name);
  if (field == nullptr) return;
  DebugTrace(
      "\n Test_ItemInfo ===========================================\n Count = %d\nFirst=%d,End=%d\n"
      "(min = %lf, max = %lf)\nUintCount=%d\n=================================================\n",
      field->nCount, field->nFirst, field->nEnd, field->dMin, field->dMax, field->nUintCount);
}

}  // namespace dqv
