#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "dqv/platform/base/datetime.h"

namespace dqv {

enum EBlackBoxUnit : int {
  EBlackBoxUnit_None = 0,
  EBlackBoxUnit_Kmh = 1,
  EBlackBoxUnit_Mph = 2,
  EBlackBoxUnit_Celsius = 3,
  EBlackBoxUnit_Fahrenheit = 4,
  EBlackBoxUnit_Metre = 5,
  EBlackBoxUnit_Kilometre = 6,
  EBlackBoxUnit_Mile = 7,
};

/// One value of one column, in the unit in which it was logged.
struct SBlackDataItem {
  double dData = 0;
  bool bOk = false;
  bool bHasUnit = false;  ///< It was fed as valid and with a unit.
};

/// One second of the day.
struct SBlackDataItemVec {
  /// The nearest occupied slots, or -1. A slot that was once the only one links to itself until it gets a neighbour on
  /// that side.
  int nPre = -1;
  int nNext = -1;
  int bHaveData = 0;
  std::vector<SBlackDataItem> items;
};

/// A unit, and the slot from which it is in force.
struct SBlackDataUnit {
  bool operator==(const SBlackDataUnit&) const = default;

  int nIndex = 0;
  EBlackBoxUnit eUnit = EBlackBoxUnit_None;
};

/// The statistics of a column's valid values, unconverted. Of equal extremes the one fed first keeps its slot.
struct SBlackDataField {
  static constexpr int kMostUnits = 10;

  double dMax = -99999.0;  ///< Both extremes mean nothing while their slots are -1.
  int nMaxIndex = -1;
  double dMin = 99999.0;
  int nMinIndex = -1;
  int nCount = 0;
  int nUintCount = 0;
  SBlackDataUnit units[kMostUnits];  ///< The day's first changes of unit. The last one holds for the rest of the day.
  int nFirst = -1;
  int nEnd = -1;
};

/// -1 for a time that is not valid.
DQV_API int GetSecondOfDay(const COleDateTime& time);
DQV_API CString FormatBlackBoxTime(const COleDateTime& time);

/// One day of a vehicle's sensor log: a slot for each second, and in each occupied slot a value for each column.
///
/// Add the columns first. Then, for each second in any order, call `InsertTime` once and `InsertData` once for each
/// column. A column or slot that does not exist gives 0, -1 or null, and leaves the outputs unchanged. Belongs to one
/// thread at a time.
class DQV_API CBlackBoxData {
 public:
  static constexpr int kSecondsOfDay = 24 * 60 * 60;

  CBlackBoxData() { ClearAll(); }
  CBlackBoxData(const CBlackBoxData&) = default;
  CBlackBoxData& operator=(const CBlackBoxData&) = default;
  virtual ~CBlackBoxData() = default;

  /// Both forget the day, its values and the lock, and keep the columns.
  void ClearAll() { ClearData(); }
  void ClearData();

  /// Adds a column; 0 when the name is taken.
  int AddItem(const CString& name);
  int GetIdByName(const CString& name) const;
  int GetDataFieldCount() const { return static_cast<int>(m_vecField.size()); }
  /// Valid until the next `AddItem`.
  SBlackDataField* GetDataField(int column) { return HasColumn(column) ? &m_vecField[column] : nullptr; }
  SBlackDataField* GetDataField(const CString& name) { return GetDataField(GetIdByName(name)); }

  /// Occupies the time's second and returns its slot, or -1 for an invalid time. The first time fixes the day; of the
  /// later ones only the time of day counts.
  int InsertTime(const COleDateTime& time);
  /// Gives the slot its next column's value and returns that column, or -1 for a slot that is not occupied. A value
  /// beyond the last column is traced and ignored.
  int InsertData(int slot, double value, bool ok);
  int InsertData(int slot, double value, bool ok, EBlackBoxUnit unit);
  /// Replaces a value that is not valid.
  void SetItemData(int slot, int column, double value, bool ok);

  /// The number of occupied slots.
  int GetDataCount() const { return m_nCount; }
  /// The number of the column's valid values, and the slots of its first and last one.
  int GetDataCount(int column) const { return HasColumn(column) ? m_vecField[column].nCount : -1; }
  int GetDataCount(const CString& name) const { return GetDataCount(GetIdByName(name)); }
  int GetSuoyinFirst(int column) const { return HasColumn(column) ? m_vecField[column].nFirst : -1; }
  int GetSuoyinLast(int column) const { return HasColumn(column) ? m_vecField[column].nEnd : -1; }

  /// -1 unless that second is occupied.
  int GetIndexByTime(const COleDateTime& time) const;
  /// Invalid before the first `InsertTime`.
  COleDateTime GetTimeByTimeIndex(int slot) const;

  /// 0 while locked, and for an invalid value, which is written all the same but unconverted. `time` may be null.
  int GetDataByIndex(int column, int slot, double& value, COleDateTime* time);
  int GetDataByTime(const COleDateTime& time, int column, double& value);
  /// The nearest slot from `slot` onwards, or backwards, with a valid value; -1 when there is none.
  int GetDataBySuoyinNext(int slot, int column, double& value, COleDateTime* time);
  int GetDataBySuoyinPre(int slot, int column, double& value, COleDateTime* time);
  /// Mind the order. Each is converted with the unit in force at its own slot.
  int GetDataRange(int column, double& largest, double& smallest);
  int GetDataRange(const CString& name, double& largest, double& smallest);

  /// A plain flag that switches off `GetDataByIndex` and `GetDataByTime`, and nothing else.
  void SetLock(int lock) { m_bLock = lock; }
  int IsLock() const { return m_bLock; }

  /// Dump a column to the trace. For the two walks, -1 leaves an end of the range open.
  void Test_Next(const CString& name, int withTime, int from, int to);
  void Test_Pre(const CString& name, int withTime, int from, int to);
  void Test_Item(const CString& name, int from, int to);
  void Test_Unit(const CString& name);
  void Test_ItemInfo(const CString& name);

 protected:
  /// Turns a stored value into the one to answer.
  virtual double ChangeUnit(double value, EBlackBoxUnit /*unit*/) { return value; }

  static void InitFiled(SBlackDataField* field) { *field = {}; }
  bool HasColumn(int column) const { return column >= 0 && column < GetDataFieldCount(); }
  int HaveData(int slot) const { return slot >= 0 && slot < m_nSize && m_vecItem[slot].bHaveData; }
  /// Whether the slot holds a valid value for the column.
  int HaveData(int slot, int column) const { return HasItem(slot, column) && m_vecItem[slot].items[column].bOk; }
  EBlackBoxUnit GetUnit(int slot, int column) const;
  /// Adds a valid value to the statistics.
  void SetItem(int slot, int column, double value);
  void CopyData(const SBlackDataItem* item, int slot, int column, double& value, COleDateTime* time);

  std::map<CString, int> m_mapName;
  std::vector<SBlackDataField> m_vecField;
  std::vector<SBlackDataItemVec> m_vecItem;
  int m_bLock = 0;
  int m_nCount = 0;
  int m_nEnd = -1;
  int m_nFirst = -1;
  int m_nSize = kSecondsOfDay;
  int m_nYear = -1;
  int m_nMonth = -1;
  int m_nDay = -1;

 private:
  enum Direction { Backwards = -1, Forwards = 1 };

  /// Seconds of the day, in which the nearest member on either side takes a few steps to find, however far it is.
  class SlotSet {
   public:
    void Clear();
    void Insert(int slot);
    /// The nearest member after or before `slot`, or -1 for none.
    int After(int slot) const;
    int Before(int slot) const;

   private:
    static constexpr int kBits = 64;
    static constexpr int kWords = (kSecondsOfDay + kBits - 1) / kBits;

    int NextWord(int from) const;
    int PreviousWord(int from) const;

    std::vector<std::uint64_t> words_ = std::vector<std::uint64_t>(kWords);
    /// A bit for each word that has a member.
    std::vector<std::uint64_t> usedWords_ = std::vector<std::uint64_t>((kWords + kBits - 1) / kBits);
  };

  bool HasItem(int slot, int column) const;
  void LinkToNeighbours(int slot);
  void RecordUnit(int slot, int column, EBlackBoxUnit unit);
  int FindValue(Direction direction, int slot, int column, double& value, COleDateTime* time);
  void TraceWalk(Direction direction, const CString& name, int withTime, int from, int to);

  /// For each column, every slot at which the unit changes. The statistics show only the first ten, but placing a
  /// second that is fed out of order takes the true unit of its neighbours.
  std::vector<std::map<int, EBlackBoxUnit>> unitChanges_;
  /// For each column, the slots whose value came with a unit.
  std::vector<SlotSet> unitSlots_;
  SlotSet occupied_;
};

}  // namespace dqv
