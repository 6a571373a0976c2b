/*
 * Keeps one day of sensor values in slots numbered by second of the day, so that values can be fed
 * out of time order and still be read in order. `InsertTime` occupies a slot, and each
 * `InsertData` that follows fills the slot's next column, counts a valid value in the column's
 * statistics and, when a unit comes with it, updates the list of unit changes. Queries find a slot
 * directly or by walking, then pass the stored number through the virtual `ChangeUnit` with the
 * unit in force there. Bit sets of used slots keep the search for a neighbour short on a sparse
 * day.
 */
#include "dqv/blackbox/blackboxdata.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "dqv/core/fsystemapi.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

/// The first slot that matches on the way from `from` to `to`, both included; -1 when none does.
template <class Predicate>
int FindSlot(int from, int to, int step, const Predicate& matches) {
  // Multiplying by `step` lets one test end both directions. If `from` already lies beyond `to`,
  // as with 10 to 5 and step 1, nothing is tried and the result is -1.
  for (int slot = from; (to - slot) * step >= 0; slot += step) {
    if (matches(slot)) return slot;
  }
  return -1;
}

// Only `first` needs a test for the empty state -1, since every slot is larger than that and `max`
// replaces it by itself.
void Widen(int& first, int& last, int slot) {
  if (first == -1 || slot < first) first = slot;
  last = std::max(last, slot);
}

// The change in force is the last one at or before `slot`. With changes at 100 and 200, slot 150
// gets the unit of 100, slot 200 its own, and slot 50 nothing.
std::optional<EBlackBoxUnit> UnitAt(const std::map<int, EBlackBoxUnit>& changes, int slot) {
  const auto later = changes.upper_bound(slot);
  return later == changes.begin() ? std::nullopt : std::optional(std::prev(later)->second);
}

/// The bits from `bit` upwards, and those up to `bit`.
std::uint64_t BitsFrom(int bit) { return ~std::uint64_t{0} << bit; }
std::uint64_t BitsUpTo(int bit) { return ~std::uint64_t{0} >> (63 - bit); }

}  // namespace

void CBlackBoxData::SlotSet::Clear() {
  std::ranges::fill(words_, 0);
  std::ranges::fill(usedWords_, 0);
}

// Slot 4000 becomes bit 32 of word 62, and word 62 is marked as bit 62 of group 0. Both levels
// must be set together, because the searches skip any word that is not marked.
void CBlackBoxData::SlotSet::Insert(int slot) {
  if (slot < 0 || slot >= kSecondsOfDay) return;
  words_[slot / kBits] |= std::uint64_t{1} << (slot % kBits);
  usedWords_[slot / kBits / kBits] |= std::uint64_t{1} << (slot / kBits % kBits);
}

// The rest of the slot's own word is tried first, and only then the next marked word. A negative
// `slot` searches from the start of the day.
int CBlackBoxData::SlotSet::After(int slot) const {
  const int from = std::max(slot + 1, 0);
  if (from >= kSecondsOfDay) return -1;
  int word = from / kBits;
  std::uint64_t bits = words_[word] & BitsFrom(from % kBits);
  if (bits == 0) {
    word = NextWord(word + 1);
    if (word == -1) return -1;
    bits = words_[word];
  }
  return word * kBits + std::countr_zero(bits);
}

int CBlackBoxData::SlotSet::Before(int slot) const {
  const int to = std::min(slot - 1, kSecondsOfDay - 1);
  if (to < 0) return -1;
  int word = to / kBits;
  std::uint64_t bits = words_[word] & BitsUpTo(to % kBits);
  if (bits == 0) {
    word = PreviousWord(word - 1);
    if (word == -1) return -1;
    bits = words_[word];
  }
  return word * kBits + static_cast<int>(std::bit_width(bits)) - 1;
}

// `from` equals `kWords` when the search began in the last word, and then the loop does not run.
// Only the first group is masked; later ones count from bit 0.
int CBlackBoxData::SlotSet::NextWord(int from) const {
  for (int group = from / kBits; from < kWords && group < std::ssize(usedWords_); ++group) {
    const std::uint64_t bits = usedWords_[group] & BitsFrom(group == from / kBits ? from % kBits : 0);
    if (bits != 0) return group * kBits + std::countr_zero(bits);
  }
  return -1;
}

int CBlackBoxData::SlotSet::PreviousWord(int from) const {
  // `from` is -1 when the search began in word 0. As -1 / 64 is 0 in C++, testing `group` alone
  // would let the loop run and shift by 64 bits, which is undefined.
  for (int group = from / kBits; from >= 0 && group >= 0; --group) {
    const std::uint64_t bits = usedWords_[group] & BitsUpTo(group == from / kBits ? from % kBits : kBits - 1);
    if (bits != 0) return group * kBits + static_cast<int>(std::bit_width(bits)) - 1;
  }
  return -1;
}

// A negative hour marks an invalid time. 01:02:03 gives (1 * 60 + 2) * 60 + 3 = 3723.
int GetSecondOfDay(const COleDateTime& time) {
  const int hour = time.GetHour();
  return hour < 0 ? -1 : (hour * 60 + time.GetMinute()) * 60 + time.GetSecond();
}

CString FormatBlackBoxTime(const COleDateTime& time) { return time.Format("%Y%m%d-%H%M%S"); }

void CBlackBoxData::ClearData() {
  m_nYear = m_nMonth = m_nDay = m_nFirst = m_nEnd = -1;
  m_nCount = m_bLock = 0;
  for (SBlackDataField& field : m_vecField) InitFiled(&field);
  for (auto& changes : unitChanges_) changes.clear();
  for (SlotSet& slots : unitSlots_) slots.Clear();
  occupied_.Clear();
  // Emptying first makes `resize` build every slot anew; on its own it would leave the old slots
  // as they are.
  m_vecItem.clear();
  m_vecItem.resize(m_nSize);
}

int CBlackBoxData::AddItem(const CString& name) {
  // The new column's number is the count before the vectors below grow. These three must stay
  // equally long, since one column number indexes them all.
  const auto [column, isNew] = m_mapName.emplace(name, GetDataFieldCount());
  if (!isNew) {
    DebugTrace("\nQV_Public: 重复输入字段 %s,位置 %d "_ansi, name, column->second);
    return 0;
  }
  m_vecField.emplace_back();
  unitChanges_.emplace_back();
  unitSlots_.emplace_back();
  return 1;
}

int CBlackBoxData::GetIdByName(const CString& name) const {
  const auto found = m_mapName.find(name);
  return found == m_mapName.end() ? -1 : found->second;
}

int CBlackBoxData::InsertTime(const COleDateTime& time) {
  const int slot = GetSecondOfDay(time);
  // A second that is already occupied is returned as it is, without being counted or linked again.
  if (slot < 0 || HaveData(slot)) return slot;
  if (m_nYear == -1) {
    m_nYear = time.GetYear();
    m_nMonth = time.GetMonth();
    m_nDay = time.GetDay();
  }
  ++m_nCount;
  Widen(m_nFirst, m_nEnd, slot);
  m_vecItem[slot].bHaveData = 1;
  m_vecItem[slot].items.reserve(m_vecField.size());
  LinkToNeighbours(slot);
  return slot;
}

// Example: slot 100 comes first and links to itself on both sides. When 200 follows, 100 gets
// `nNext` 200, while 200 gets `nPre` 100 and `nNext` -1.
void CBlackBoxData::LinkToNeighbours(int slot) {
  const int previous = occupied_.Before(slot);
  const int next = occupied_.After(slot);
  occupied_.Insert(slot);
  if (previous != -1) m_vecItem[previous].nNext = slot;
  if (next != -1) m_vecItem[next].nPre = slot;
  const bool isAlone = previous == -1 && next == -1;
  m_vecItem[slot].nPre = isAlone ? slot : previous;
  m_vecItem[slot].nNext = isAlone ? slot : next;
}

int CBlackBoxData::InsertData(int slot, double value, bool ok) {
  if (!HaveData(slot)) return -1;
  std::vector<SBlackDataItem>& items = m_vecItem[slot].items;
  // The number of items already in the slot decides the column, so an invalid value must be fed
  // too, or the later ones would move up a column.
  const int column = static_cast<int>(items.size());
  if (!HasColumn(column)) {
    items.emplace_back();  // Without the value, which a column added later must not find.
    CFSystemApi::Trace("\nQV_Public: %s 时间重复 %s \n"_ansi, GetTimeByTimeIndex(slot).Format("%H:%M:%S"),
                       std::string(48, '@'));
    return column;
  }
  items.push_back({.dData = value, .bOk = ok});
  if (ok) SetItem(slot, column, value);
  return column;
}

int CBlackBoxData::InsertData(int slot, double value, bool ok, EBlackBoxUnit unit) {
  const int column = InsertData(slot, value, ok);
  // A surplus value returns a column number that does not exist yet, and `HasColumn` keeps it away
  // from the per-column vectors.
  if (ok && HasColumn(column)) RecordUnit(slot, column, unit);
  return column;
}

// `changes` holds just the seconds whose unit differs from that of the second with a unit before
// them. If 100 and 300 were fed in km/h, it holds 100 alone; feeding 200 in mph then adds 200 as
// mph and 300 as km/h.
void CBlackBoxData::RecordUnit(int slot, int column, EBlackBoxUnit unit) {
  m_vecItem[slot].items[column].bHasUnit = true;
  unitSlots_[column].Insert(slot);
  std::map<int, EBlackBoxUnit>& changes = unitChanges_[column];
  const auto later = changes.upper_bound(slot);
  if (later != changes.begin() && std::prev(later)->second == unit) return;

  // The next second that has a unit must keep it: a change there may now be needed, or no longer be one.
  SBlackDataField& field = m_vecField[column];
  if (const int next = unitSlots_[column].After(slot); next == -1) {
    changes.emplace_hint(later, slot, unit);
  } else {
    // This must be read before the change at `slot` is entered, or `next` would seem to have the
    // new unit.
    const EBlackBoxUnit nextUnit = UnitAt(changes, next).value_or(unit);
    if (nextUnit == unit) {
      // The change moves forward: with km/h from 100 and mph from 300, mph at 200 replaces the
      // entry at 300.
      changes.erase(next);
    } else {
      changes[next] = nextUnit;
    }
    changes[slot] = unit;
  }

  // The statistics keep the first changes only.
  if (field.nUintCount == field.kMostUnits && slot > field.units[field.kMostUnits - 1].nIndex) return;
  // A change put in between moves the later ones along, so the short list is rebuilt from the map.
  // Once it is full, a slot after its last entry cannot alter it.
  field.nUintCount = 0;
  for (auto change = changes.begin(); change != changes.end() && field.nUintCount < field.kMostUnits; ++change) {
    field.units[field.nUintCount++] = {change->first, change->second};
  }
}

void CBlackBoxData::SetItemData(int slot, int column, double value, bool ok) {
  // A valid value stays as it is, which also keeps `SetItem` from counting one item twice.
  if (!HasItem(slot, column) || HaveData(slot, column)) return;
  m_vecItem[slot].items[column] = {.dData = value, .bOk = ok};
  if (ok) SetItem(slot, column, value);
}

void CBlackBoxData::SetItem(int slot, int column, double value) {
  SBlackDataField& field = m_vecField[column];
  ++field.nCount;
  Widen(field.nFirst, field.nEnd, slot);
  if (std::isnan(value)) return;  // As the first extreme it could never be beaten.
  // Testing the slot rather than the initial extreme lets a first value of -150000 become the
  // maximum, although it is below -99999.
  if (field.nMaxIndex == -1 || value > field.dMax) {
    field.dMax = value;
    field.nMaxIndex = slot;
  }
  if (field.nMinIndex == -1 || value < field.dMin) {
    field.dMin = value;
    field.nMinIndex = slot;
  }
}

bool CBlackBoxData::HasItem(int slot, int column) const {
  // An occupied slot may hold fewer items than there are columns, while it is being filled or
  // after a column was added.
  return HaveData(slot) && HasColumn(column) && column < std::ssize(m_vecItem[slot].items);
}

EBlackBoxUnit CBlackBoxData::GetUnit(int slot, int column) const {
  if (!HasColumn(column)) return EBlackBoxUnit_None;
  const SBlackDataField& field = m_vecField[column];
  // Searched from the latest change back, so the first one that starts at or before `slot` is in
  // force.
  for (int range = field.nUintCount - 1; range >= 0; --range) {
    if (field.units[range].nIndex <= slot) return field.units[range].eUnit;
  }
  return EBlackBoxUnit_None;
}

void CBlackBoxData::CopyData(const SBlackDataItem* item, int slot, int column, double& value, COleDateTime* time) {
  if (time != nullptr) *time = GetTimeByTimeIndex(slot);
  value = ChangeUnit(item->dData, GetUnit(slot, column));
}

int CBlackBoxData::GetIndexByTime(const COleDateTime& time) const {
  const int slot = GetSecondOfDay(time);
  return HaveData(slot) ? slot : -1;
}

// The reverse of `GetSecondOfDay`: 3723 gives hour 1, minute 123 / 60 = 2 and second 3.
COleDateTime CBlackBoxData::GetTimeByTimeIndex(int slot) const {
  return {m_nYear, m_nMonth, m_nDay, slot / 3600, slot % 3600 / 60, slot % 60};
}

int CBlackBoxData::GetDataByIndex(int column, int slot, double& value, COleDateTime* time) {
  if (IsLock() || !HasItem(slot, column)) return 0;
  const SBlackDataItem& item = m_vecItem[slot].items[column];
  // For a valid value `CopyData` overwrites this with the converted one. For an invalid one the
  // raw number stays and `time` is left alone.
  value = item.dData;
  if (item.bOk) CopyData(&item, slot, column, value, time);
  return item.bOk;
}

int CBlackBoxData::GetDataByTime(const COleDateTime& time, int column, double& value) {
  return GetDataByIndex(column, GetIndexByTime(time), value, nullptr);
}

// The walk ends at the column's outermost valid slot. With values at 100 and 200, going forwards
// from 150 finds 200, and from 201 gives -1.
int CBlackBoxData::FindValue(Direction direction, int slot, int column, double& value, COleDateTime* time) {
  if (slot < 0 || slot >= m_nSize || GetDataCount(column) <= 0) return -1;
  const int last = direction == Forwards ? GetSuoyinLast(column) : GetSuoyinFirst(column);
  const int found = FindSlot(slot, last, direction, [&](int other) { return HaveData(other, column); });
  if (found != -1) CopyData(&m_vecItem[found].items[column], found, column, value, time);
  return found;
}

int CBlackBoxData::GetDataBySuoyinNext(int slot, int column, double& value, COleDateTime* time) {
  return FindValue(Forwards, slot, column, value, time);
}

int CBlackBoxData::GetDataBySuoyinPre(int slot, int column, double& value, COleDateTime* time) {
  return FindValue(Backwards, slot, column, value, time);
}

int CBlackBoxData::GetDataRange(int column, double& largest, double& smallest) {
  const SBlackDataField* field = GetDataField(column);
  // A column fed only with NaN has a count but no extremes. Both extreme slots are set by the same
  // first number, so testing one is enough.
  if (field == nullptr || field->nMaxIndex == -1) return 0;
  largest = ChangeUnit(field->dMax, GetUnit(field->nMaxIndex, column));
  smallest = ChangeUnit(field->dMin, GetUnit(field->nMinIndex, column));
  return 1;
}

int CBlackBoxData::GetDataRange(const CString& name, double& largest, double& smallest) {
  return GetDataRange(GetIdByName(name), largest, smallest);
}

}  // namespace dqv
