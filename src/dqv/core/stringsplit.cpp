#include "dqv/core/stringsplit.h"

#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

COleDateTime ToTime(std::string_view text) {
  if (text.size() == 14 && IsDigits(text)) {
    const auto at = [&](std::size_t first, std::size_t count) { return ToInt(text.substr(first, count)); };
    return {at(0, 4), at(4, 2), at(6, 2), at(8, 2), at(10, 2), at(12, 2)};
  }
  const std::size_t blank = text.find(' ');
  const std::string_view clock = blank == std::string_view::npos ? "" : text.substr(blank + 1);
  const auto date = [&](std::size_t index) { return ToInt(FieldAt(text.substr(0, blank), '-', index)); };
  const auto time = [&](std::size_t index) { return ToInt(FieldAt(clock, ':', index)); };
  return {date(0), date(1), date(2), time(0), time(1), time(2)};
}

template <class Value>
int Convert(const CString* cell, Value& value, Value (*convert)(std::string_view)) {
  if (cell == nullptr || cell->IsEmpty()) return 0;
  value = convert(*cell);
  return 1;
}

}  // namespace

CStringSplit& CStringSplit::operator=(const CStringSplit& other) {
  if (this != &other) Init(other.text_);
  return *this;
}

void CStringSplit::SetFlag(char fieldSeparator, char rowSeparator) {
  fieldSeparator_ = fieldSeparator;
  rowSeparator_ = rowSeparator;
}

void CStringSplit::Init(const CString& text) {
  text_ = text;
  std::vector<std::string_view> lines = Split(text_, rowSeparator_);
  if (lines.back().empty()) lines.pop_back();
  Fill(lines);
}

void CStringSplit::Init(const std::vector<CString>* lines) {
  Fill(lines == nullptr ? std::vector<std::string_view>()
                        : std::vector<std::string_view>(lines->begin(), lines->end()));
}

void CStringSplit::Fill(const std::vector<std::string_view>& lines) {
  rows_.clear();
  columns_.clear();
  if (lines.empty()) return;

  int column = 0;
  for (const std::string_view name : Split(lines[0], fieldSeparator_)) columns_.emplace(name, column++);
  rows_.reserve(lines.size() - 1);
  for (std::size_t line = 1; line < lines.size(); ++line) {
    const std::vector<std::string_view> fields = Split(lines[line], fieldSeparator_);
    rows_.emplace_back(fields.begin(), fields.end());
  }
}

void CStringSplit::ClearAll() { Init(CString()); }

int CStringSplit::GetColoum(const CString& name) const {
  const auto found = columns_.find(name);
  return found == columns_.end() ? -1 : found->second;
}

CString CStringSplit::GetColoumName(int column) const {
  for (const auto& [name, number] : columns_) {
    if (number == column) return name;
  }
  return {};
}

const CString* CStringSplit::Cell(int row, int column) const {
  if (row < 0 || row >= GetRowCount() || column < 0) return nullptr;
  const std::vector<CString>& fields = rows_[static_cast<std::size_t>(row)];
  return column < std::ssize(fields) ? &fields[static_cast<std::size_t>(column)] : nullptr;
}

int CStringSplit::GetRecordData(int row, int column, CString& value) const {
  const CString* cell = Cell(row, column);
  if (cell != nullptr) value = *cell;
  return cell != nullptr;
}

int CStringSplit::GetRecordData(int row, int column, int& value) const {
  return Convert(Cell(row, column), value, ToInt);
}

int CStringSplit::GetRecordData(int row, int column, double& value) const {
  return Convert(Cell(row, column), value, ToDouble);
}

int CStringSplit::GetRecordData(int row, int column, COleDateTime& value) const {
  return Convert(Cell(row, column), value, ToTime);
}

CString CStringSplit::GetData(int row, int column, const CString& defaultValue) const {
  const CString* cell = Cell(row, column);
  return cell == nullptr || cell->IsEmpty() ? defaultValue : *cell;
}

}  // namespace dqv
