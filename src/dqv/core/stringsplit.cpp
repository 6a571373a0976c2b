/*
 * Splits delimited text into a header and rows, and finds cells on demand by searching for the
 * separators again. `Init` from text keeps the whole text and notes only where every sixteenth row
 * begins; `Init` from lines keeps copies of the lines instead. The typed readers go through
 * `Cell`, which checks row and column, and then `Row`, which relies on that check. Separators have
 * to be set before `Init`, because later lookups in the kept text use the current ones.
 */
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
  // Without a blank, `substr(0, blank)` below takes the whole text as the date and the clock stays
  // empty, so "2024-3-5" becomes 2024, 3, 5, 0, 0, 0.
  const std::string_view clock = blank == std::string_view::npos ? "" : text.substr(blank + 1);
  const auto date = [&](std::size_t index) { return ToInt(FieldAt(text.substr(0, blank), '-', index)); };
  const auto time = [&](std::size_t index) { return ToInt(FieldAt(clock, ':', index)); };
  return {date(0), date(1), date(2), time(0), time(1), time(2)};
}

// Returns before it touches `value` when the cell is missing or empty, which is how the default
// given to `ValueOr` survives.
template <class Value>
int Convert(const std::optional<std::string_view>& cell, Value& value, Value (*convert)(std::string_view)) {
  if (!cell || cell->empty()) return 0;
  value = convert(*cell);
  return 1;
}

/// Where the piece that begins at `from` ends.
std::size_t PieceEnd(std::string_view text, char separator, std::size_t from) {
  return std::min(FindChar(text, separator, from), text.size());
}

// A lookup skips at most 15 separators after its mark, at the cost of one offset for 16 rows.
constexpr int kRowsPerMark = 16;

}  // namespace

// The marks depend on the separators, so the rows are found anew instead of being copied.
CStringSplit& CStringSplit::operator=(const CStringSplit& other) {
  if (this != &other) Init(other.text_);
  return *this;
}

void CStringSplit::SetFlag(char fieldSeparator, char rowSeparator) {
  fieldSeparator_ = fieldSeparator;
  rowSeparator_ = rowSeparator;
}

// With "id,name;1,a;2,b;" the header ends at 7 and `end` is 15, so rows start at 8 and 12, and the
// next start, 16, ends the loop.
void CStringSplit::Init(CString text) {
  text_ = std::move(text);
  Reset();
  const std::string_view all = text_;
  if (all.empty()) return;
  const std::size_t headerEnd = PieceEnd(all, rowSeparator_, 0);
  ReadColumns(all.substr(0, headerEnd));
  // Every piece after the header, but not an empty one after a separator at the very end.
  const std::size_t end = all.back() == rowSeparator_ ? all.size() - 1 : all.size();
  for (std::size_t start = headerEnd + 1; start <= end; start = PieceEnd(all, rowSeparator_, start) + 1) {
    // Keeps `marks_[n]` the start of row 16 * n, which `Row` counts on.
    if (rowCount_ % kRowsPerMark == 0) marks_.push_back(start);
    ++rowCount_;
  }
}

void CStringSplit::Init(const std::vector<CString>* lines) {
  Reset();
  if (lines == nullptr || lines->empty()) return;
  ReadColumns((*lines)[0]);
  lines_.assign(lines->begin() + 1, lines->end());
  rowCount_ = std::ssize(lines_);
}

// A name that occurs twice keeps its first number but still uses one up: "id,x,id,y" gives id 0, x
// 1 and y 3.
void CStringSplit::ReadColumns(std::string_view header) {
  int column = 0;
  for (std::size_t start = 0; start <= header.size(); start = PieceEnd(header, fieldSeparator_, start) + 1) {
    const std::size_t end = PieceEnd(header, fieldSeparator_, start);
    columns_.emplace(header.substr(start, end - start), column++);
  }
}

void CStringSplit::ClearData() {
  rowCount_ = 0;
  marks_.clear();
  lines_.clear();
}

void CStringSplit::ClearAll() {
  text_.Empty();
  Reset();
}

void CStringSplit::Reset() {
  ClearData();
  columns_.clear();
}

int CStringSplit::GetColoumCount() const {
  if (rowCount_ == 0) return 0;
  const std::string_view row = Row(0);
  int count = 1;
  for (std::size_t at = FindChar(row, fieldSeparator_); at != std::string_view::npos;
       at = FindChar(row, fieldSeparator_, at + 1)) {
    ++count;
  }
  return count;
}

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

// The row must be in range. Row 37 starts from `marks_[2]`, which is row 32, and skips 5 more. The
// view points into the table's own storage and ends with the next change of the table.
std::string_view CStringSplit::Row(int row) const {
  if (!lines_.empty()) return lines_[static_cast<std::size_t>(row)];
  const std::string_view all = text_;
  std::size_t start = marks_[static_cast<std::size_t>(row / kRowsPerMark)];
  for (int skipped = 0; skipped < row % kRowsPerMark; ++skipped) start = PieceEnd(all, rowSeparator_, start) + 1;
  return all.substr(start, PieceEnd(all, rowSeparator_, start) - start);
}

// A row that is too short gives nothing, whereas an empty cell gives an empty view: column 2 is
// missing in "1,a" but empty in "1,a,". The -1 that `GetColoum` returns for an unknown name is
// turned away here too.
std::optional<std::string_view> CStringSplit::Cell(int row, int column) const {
  if (row < 0 || row >= rowCount_ || column < 0) return std::nullopt;
  const std::string_view fields = Row(row);
  std::size_t start = 0;
  for (int skipped = 0; skipped < column; ++skipped) {
    start = FindChar(fields, fieldSeparator_, start);
    if (start == std::string_view::npos) return std::nullopt;
    ++start;
  }
  return fields.substr(start, PieceEnd(fields, fieldSeparator_, start) - start);
}

int CStringSplit::GetRecordData(int row, int column, CString& value) const {
  const std::optional<std::string_view> cell = Cell(row, column);
  if (cell) value = *cell;
  return cell.has_value();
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
  const std::optional<std::string_view> cell = Cell(row, column);
  return !cell || cell->empty() ? defaultValue : CString(*cell);
}

}  // namespace dqv
