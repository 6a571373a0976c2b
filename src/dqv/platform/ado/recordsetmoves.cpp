/*
 * Moves, searches, filters and sorts, and reports positions. A move follows one path:
 * `LeaveRecord` updates a pending edit and hands out the cursor, the cursor moves, and `Arrive`
 * copies the new record into the bound one. The cursor counts positions from 0, while callers
 * count from 1.
 */
#include "dqv/platform/ado/internal/require.h"
#include "dqv/platform/ado/internal/roweditor.h"
#include "dqv/platform/ado/recordset.h"

namespace dqv::ado {
namespace {

/// A record that is being added counts already, as the last.
long CountOf(RowEditor& editor) { return editor.GetCursor().Count() + (editor.IsAdding() ? 1 : 0); }

// Rounds up, and passes zero and negative values through, so that a `PositionEnum` or a count of
// -1 survives. With ten rows to a page, position 10 gives (10 - 1) / 10 + 1 = 1 and position 11
// gives 2. For a count, the result is the number of pages.
long PageOf(long position, long pageSize) { return position > 0 ? (position - 1) / pageSize + 1 : position; }

void MoveToStart(Cursor& cursor, const _variant_t& start) {
  if (start.IsEmptyOrNull() || start == "") return;
  if (start.IsInteger()) {
    RequireArgument(start.Integer() >= adBookmarkCurrent && start.Integer() <= adBookmarkLast);
    if (start.Integer() != adBookmarkCurrent)
      cursor.MoveTo(start.Integer() == adBookmarkFirst ? 0 : cursor.Count() - 1);
    return;
  }
  // A bookmark is the row number plus one, so 1.0 names row 0. The range is tested before the
  // cast, which is undefined for a real that does not fit; NaN fails the test too.
  const bool isBookmark = start.Type() == VT_R8 && start.Real() >= 1 && start.Real() <= UINT32_MAX;
  if (!isBookmark || !cursor.MoveToRow(static_cast<std::size_t>(start.Real()) - 1)) {
    throw _com_error(adErrInvalidArgument, "The bookmark names no record that can be seen.");
  }
}

[[noreturn]] void ThrowOutside() { throw _com_error(adErrNoCurrentRecord, "There is no current record to move from."); }

}  // namespace

long Recordset::GetRecordCount() const {
  const long count = CountOf(Editor());
  return HasCount() ? count : -1;
}

long Recordset::GetPageCount() const { return PageOf(GetRecordCount(), pageSize_); }

long Recordset::GetAbsolutePosition() const {
  const Cursor& cursor = Editor().GetCursor();
  if (Editor().IsAdding()) return CountOf(Editor());
  if (cursor.Count() == 0) return adPosUnknown;
  if (cursor.IsBeforeFirst()) return adPosBOF;
  return cursor.Position() < cursor.Count() ? cursor.Position() + 1 : long{adPosEOF};
}

void Recordset::PutAbsolutePosition(long position) {
  Cursor& cursor = LeaveRecord();
  // Checked after `LeaveRecord`, because the update may change the count.
  RequireArgument(position >= 1 && position <= cursor.Count());
  cursor.MoveTo(position - 1);
  Arrive();
}

long Recordset::GetAbsolutePage() const { return PageOf(GetAbsolutePosition(), pageSize_); }

void Recordset::PutAbsolutePage(long page) {
  RequireArgument(page >= 1 && page <= PageOf(CountOf(Editor()), pageSize_));
  // With ten rows to a page, page 3 starts at (3 - 1) * 10 + 1 = 21.
  PutAbsolutePosition((page - 1) * pageSize_ + 1);
}

bool Recordset::GetBOF() const { return Editor().GetCursor().IsBeforeFirst() && !editor_->IsAdding(); }

bool Recordset::GetEOF() const { return Editor().GetCursor().IsAfterLast() && !editor_->IsAdding(); }

_variant_t Recordset::GetBookmark() const {
  RowEditor& editor = Editor();
  // A row that is being added takes the number after the last existing row.
  return static_cast<double>((editor.IsAdding() ? editor.Rows().rows.size() : editor.CurrentNumber()) + 1);
}

void Recordset::PutBookmark(const _variant_t& bookmark) {
  MoveToStart(LeaveRecord(), bookmark);
  Arrive();
}

void Recordset::MoveToEnd(BookmarkEnum end) {
  PutBookmark(int{end});
  if (GetEOF()) throw _com_error(adErrNoCurrentRecord, "There is no record to move to.");
}

void Recordset::Move(long records, const _variant_t& start) {
  Cursor& cursor = LeaveRecord();
  MoveToStart(cursor, start);
  // Stepping from the last record to the end is allowed, but a further step the same way throws. A
  // move by 0 passes even without a current record.
  if ((records > 0 && cursor.IsAfterLast()) || (records < 0 && cursor.IsBeforeFirst())) ThrowOutside();
  cursor.MoveBy(records);
  Arrive();
}

void Recordset::Find(const CString& criteria, long skipped, SearchDirectionEnum direction, const _variant_t& start) {
  RequireArgument(skipped >= 0 && (direction == adSearchForward || direction == adSearchBackward));
  const Rowset& rowset = Editor().Rows();
  // Parsed before `LeaveRecord`, so that bad criteria throw while the pending edit is still
  // untouched.
  const RowTest matches = ParseCriteria(criteria, rowset);
  Cursor& cursor = LeaveRecord();
  MoveToStart(cursor, start);
  const auto hasEnded = [&] { return direction == adSearchForward ? cursor.IsAfterLast() : cursor.IsBeforeFirst(); };
  if (cursor.Count() > 0 && hasEnded()) ThrowOutside();

  const auto isOnMatch = [&] {
    const std::optional<std::size_t> number = cursor.Current();
    return number && rowset.rows[*number].IsVisible() && matches(rowset.rows[*number]);
  };
  // The direction is 1 or -1 and doubles as the step: skipping 2 backwards moves by -2. With 0
  // skipped, the current record itself can match.
  cursor.MoveBy(skipped * direction);
  while (!hasEnded() && !isOnMatch()) cursor.MoveBy(direction);
  Arrive();
}

void Recordset::PutFilter(const CString& criteria) {
  const CString trimmed = Trimmed(criteria);
  // A null test ends the filter. `filter_` is set only after the cursor has taken the test, so
  // `Requery` repeats a filter that worked.
  RowTest filter = trimmed.IsEmpty() ? nullptr : ParseCriteria(trimmed, Editor().Rows());
  LeaveRecord().SetFilter(std::move(filter));
  filter_ = trimmed;
  Arrive();
}

void Recordset::PutSort(const CString& order) {
  std::vector<SortColumn> columns = ParseSort(order, Editor().Rows());
  LeaveRecord().SetOrder(std::move(columns));
  order_ = order;
  Arrive();
}

Cursor& Recordset::LeaveRecord() {
  RowEditor& editor = Editor();
  // A failed update throws here, before the caller has moved the cursor.
  editor.Update();
  return editor.GetCursor();
}

void Recordset::Arrive() {
  chunkPlace_ = {};
  // Null once the bound record has been destroyed. The locked pointer does not keep the record
  // alive, since its deleter does nothing.
  const std::shared_ptr<CADORecordBinding> record = boundRecord_.lock();
  if (!record || editor_->IsAdding()) return;
  const std::optional<std::size_t> number = editor_->GetCursor().Current();
  // Without a visible current record the bound members keep their last values.
  if (!number || !editor_->Rows().rows[*number].IsVisible()) return;
  for (const BoundField& bound : record->GetBoundFields()) bound.Store(GetCollect(bound.Key()));
}

}  // namespace dqv::ado
