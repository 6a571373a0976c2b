#pragma once

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "dqv/platform/base/datetime.h"

namespace dqv {

/// A table read from delimited text such as "id,name;1,a;2,b;". The first row names the columns and is not counted, so
/// row 0 is the first data row. Nothing is trimmed or unquoted, and rows may differ in length. The table keeps the text
/// and little beside it, so a table costs not much more than its text, whatever its rows hold.
///
/// A time is fourteen digits (YYYYMMDDhhmmss) or "Y-M-D h:m:s", where missing numbers are 0. One that names no time is
/// still delivered, as invalid.
class DQV_API CStringSplit {
 public:
  CStringSplit() = default;
  CStringSplit(const CStringSplit&) = default;
  /// Parses the other's text with this splitter's own separators.
  CStringSplit& operator=(const CStringSplit& other);

  /// For later calls of `Init`.
  void SetFlag(char fieldSeparator, char rowSeparator);

  /// Both replace the table. One row separator at the end of the text opens no further row.
  void Init(CString text);
  void Init(const std::vector<CString>* lines);

  /// Removes the rows but keeps the column names.
  void ClearData();
  void ClearAll();

  long GetRowCount() const { return rowCount_; }
  /// The length of row 0.
  int GetColoumCount() const;
  /// The first column of that name, -1 when there is none.
  int GetColoum(const CString& name) const;
  CString GetColoumName(int column) const;

  /// 1 when a value was delivered; otherwise `value` is unchanged. An empty cell counts only as a text.
  int GetRecordData(int row, int column, CString& value) const;
  int GetRecordData(int row, int column, int& value) const;
  int GetRecordData(int row, int column, double& value) const;
  int GetRecordData(int row, int column, COleDateTime& value) const;

  template <class Value>
  int GetRecordData(int row, const CString& name, Value& value) const {
    return GetRecordData(row, GetColoum(name), value);
  }
  CString GetRecordDataCString(int row, const CString& name) const { return GetData(row, name, CString()); }

  /// The default stands in for a missing or empty cell, except that an empty text found by name stays empty.
  CString GetData(int row, int column, const CString& defaultValue) const;
  int GetData(int row, int column, int defaultValue) const { return ValueOr(row, column, defaultValue); }
  double GetData(int row, int column, double defaultValue) const { return ValueOr(row, column, defaultValue); }
  COleDateTime GetData(int row, int column, COleDateTime defaultValue) const {
    return ValueOr(row, column, defaultValue);
  }
  CString GetData(int row, const CString& name, const CString& defaultValue) const {
    return ValueOr(row, name, defaultValue);
  }
  int GetData(int row, const CString& name, int defaultValue) const { return ValueOr(row, name, defaultValue); }
  double GetData(int row, const CString& name, double defaultValue) const { return ValueOr(row, name, defaultValue); }
  COleDateTime GetData(int row, const CString& name, COleDateTime defaultValue) const {
    return ValueOr(row, name, defaultValue);
  }

 private:
  template <class Column, class Value>
  Value ValueOr(int row, const Column& column, Value value) const {
    GetRecordData(row, column, value);
    return value;
  }

  /// Empties the table but keeps the text.
  void Reset();
  void ReadColumns(std::string_view header);
  std::string_view Row(int row) const;
  std::optional<std::string_view> Cell(int row, int column) const;

  std::map<CString, int> columns_;
  char fieldSeparator_ = ',';
  char rowSeparator_ = ';';
  CString text_;
  long rowCount_ = 0;
  /// Where every `kRowsPerMark`-th row of `text_` begins, since an offset for each row could cost more than the rows.
  std::vector<std::size_t> marks_;
  /// The rows of `Init` from lines, which keeps `text_` as it was.
  std::vector<CString> lines_;
};

}  // namespace dqv
