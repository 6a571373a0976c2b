/*
 * Edits the records of a rowset through a cursor. A change is first collected in `edit_`, with
 * `mode_` telling whether it belongs to a new or an existing record, and `Update` then moves it
 * on: straight to the table and the stored values, or in batch mode into the row's pending
 * changes, which `UpdateBatch` sends later. Row states record what is still to be sent, and
 * operations on several rows go through `ForEachRow`.
 */
#include "dqv/platform/ado/internal/roweditor.h"

#include <algorithm>

#include "dqv/platform/ado/internal/basetable.h"

namespace dqv::ado {
namespace {

bool IsUpdatable(const Column& column) { return (column.attributes & adFldUpdatable) != 0; }

[[noreturn]] void ThrowNoCurrentRecord() {
  throw _com_error(adErrNoCurrentRecord, "There is no current record, or it has been deleted.");
}

}  // namespace

RowEditor::RowEditor(std::shared_ptr<Rowset> rowset, std::shared_ptr<BaseTable> table, LockTypeEnum lock)
    : rowset_(std::move(rowset)), table_(std::move(table)), lock_(lock), cursor_(rowset_) {}

// The clone shares the rows and the table but starts with a cursor of its own and no edit, so
// unsaved fields stay with this editor.
std::unique_ptr<RowEditor> RowEditor::Clone(LockTypeEnum lock) const {
  return std::make_unique<RowEditor>(rowset_, table_, lock);
}

bool RowEditor::IsWritable() const {
  return lock_ != adLockReadOnly && std::ranges::any_of(rowset_->columns, IsUpdatable);
}

EditModeEnum RowEditor::EditMode() {
  const std::optional<std::size_t> number = GetCursor().Current();
  return !IsEditing() && number && rowset_->rows[*number].state == RowState::Deleted ? adEditDelete : mode_;
}

long RowEditor::Status() {
  // A record being added has no row in the rowset yet, so this must come before the cursor is
  // asked.
  if (IsAdding()) return adRecNew;
  const std::optional<std::size_t> number = GetCursor().Current();
  if (!number) ThrowNoCurrentRecord();
  switch (rowset_->rows[*number].state) {
    case RowState::Added:
      return adRecNew;
    case RowState::Modified:
      return adRecModified;
    case RowState::Deleted:
      return adRecDeleted;
    case RowState::Gone:
      return adRecDBDeleted;
    default:
      return IsEditing() ? adRecModified : adRecUnmodified;
  }
}

std::size_t RowEditor::CurrentNumber() {
  const std::optional<std::size_t> number = GetCursor().Current();
  if (!number || !rowset_->rows[*number].IsVisible()) ThrowNoCurrentRecord();
  return *number;
}

const _variant_t& RowEditor::Value(std::size_t column) {
  // Empty in `edit_` means that the column has not been touched, so the row's own value shows
  // through. A new record has no row to fall back on.
  if (IsAdding() || (IsEditing() && !edit_[column].IsEmpty())) return edit_[column];
  static const _variant_t& null = *new _variant_t(_variant_t::Null());
  const _variant_t& value = rowset_->rows[CurrentNumber()].Value(column);
  return value.IsEmpty() ? null : value;
}

void RowEditor::Put(std::size_t column, _variant_t value) {
  // Conversion comes first, so a value that cannot be converted does not open an edit.
  value = Coerce(std::move(value), rowset_->columns[column].type);
  BeginEdit(column);
  edit_[column] = std::move(value);
  // The new value replaces any pieces, and a later `AppendChunk` starts afresh.
  std::erase(appendedColumns_, column);
}

void RowEditor::AppendChunk(std::size_t column, std::string_view bytes) {
  BeginEdit(column);
  // The first piece of an edit discards the old value; later ones extend it, so "ab" and "cd" give
  // "abcd".
  if (std::ranges::count(appendedColumns_, column) == 0) {
    appendedColumns_.push_back(column);
    edit_[column] = _variant_t::FromBytes({});
  }
  edit_[column].Append(bytes);
}

void RowEditor::BeginEdit(std::size_t column) {
  if (lock_ == adLockReadOnly || !IsUpdatable(rowset_->columns[column])) {
    throw _com_error(adErrFeatureNotAvailable, "The field cannot be written.");
  }
  if (IsEditing()) return;
  // Called for its exception: an edit needs a visible current record.
  CurrentNumber();
  edit_.resize(rowset_->columns.size());
  mode_ = adEditInProgress;
}

void RowEditor::RequireWritable() const {
  if (!IsWritable()) throw _com_error(adErrFeatureNotAvailable, "The record set cannot be changed.");
}

void RowEditor::AddNew() {
  RequireWritable();
  // Saves an edit still in progress, which the new record's buffer would otherwise take over.
  Update();
  edit_.resize(rowset_->columns.size());
  mode_ = adEditAdd;
}

void RowEditor::Update() {
  if (!IsEditing()) return;
  // Pieces of a text become text only now, since a piece may end inside a character.
  for (const std::size_t column : std::exchange(appendedColumns_, {})) Put(column, std::move(edit_[column]));
  if (IsAdding()) {
    Insert();
  } else {
    Modify(rowset_->rows[CurrentNumber()]);
  }
  // Not reached when the table refuses the record, so the edit stays open for correction or
  // `CancelUpdate`.
  CancelUpdate();
}

void RowEditor::CancelUpdate() {
  mode_ = adEditNone;
  edit_.clear();
  appendedColumns_.clear();
}

void RowEditor::Insert() {
  if (IsBatch()) {
    // Braces evaluate from left to right, so the size is read before `edit_` is moved away. The
    // stored values stay empty until `Flush`.
    GetCursor().Append({Values(edit_.size()), std::move(edit_), RowState::Added});
    return;
  }
  // The table goes first, so a refused record never enters the rowset.
  if (table_) table_->Insert(edit_);
  GetCursor().Append({std::move(edit_)});
}

void RowEditor::Modify(Row& row) {
  if (IsBatch() || row.IsPending()) {
    Overlay(row.changes, std::move(edit_));
    // An added row stays `Added`, since `Flush` must insert it and not update it.
    if (row.state == RowState::Unmodified) row.state = RowState::Modified;
    return;
  }
  if (table_) {
    row.stored = table_->Update(row.stored, edit_);
  } else {
    Overlay(row.stored, std::move(edit_));
  }
}

void RowEditor::Remove(Row& row) {
  // An added row is unknown to the database, so it becomes `Gone` at once, even in batch mode.
  const bool isInDatabase = row.state != RowState::Added;
  if (isInDatabase && !IsBatch() && table_) table_->Delete(row.stored);
  row.changes.clear();
  row.state = isInDatabase && IsBatch() ? RowState::Deleted : RowState::Gone;
}

void RowEditor::Delete(AffectEnum records) {
  RequireWritable();
  if (records == adAffectAll) throw _com_error(adErrInvalidArgument, "Only a record or a filtered group is deleted.");
  if (records != adAffectCurrent) {
    CancelUpdate();
    ForEachRow(records, [this](Row& row) {
      if (row.IsVisible()) Remove(row);
    });
    return;
  }
  // Deleting while a record is being added merely abandons that record.
  if (!IsAdding()) {
    Remove(rowset_->rows[CurrentNumber()]);
    cursor_.DropCurrent();
  }
  CancelUpdate();
}

// Sends one row's pending work. The state changes after the table call has succeeded, so a row
// that fails stays pending and can be sent again.
void RowEditor::Flush(Row& row) {
  if (row.state == RowState::Deleted) {
    if (table_) table_->Delete(row.stored);
    row.state = RowState::Gone;
  } else if (row.IsPending()) {
    if (table_ && row.state == RowState::Added) table_->Insert(row.changes);
    if (table_ && row.state == RowState::Modified) {
      row.stored = table_->Update(row.stored, row.changes);
      // `Update` has returned the row's new stored values; without this, the overlay below would
      // lay the sent ones over them.
      row.changes.clear();
    }
    Overlay(row.stored, std::exchange(row.changes, {}));
    row.state = RowState::Unmodified;
  }
}

void RowEditor::UpdateBatch(AffectEnum records) {
  RequireWritable();
  Update();
  ForEachRow(records, [this](Row& row) { Flush(row); });
}

void RowEditor::CancelBatch(AffectEnum records) {
  CancelUpdate();
  ForEachRow(records, [](Row& row) {
    row.changes.clear();
    // A row marked as deleted comes back as unmodified, while an added one has nothing to return
    // to.
    row.state = row.state == RowState::Added ? RowState::Gone : RowState::Unmodified;
  });
}

void RowEditor::Resync(AffectEnum records, ResyncEnum values) {
  if (!table_) throw _com_error(adErrFeatureNotAvailable, "The record set has no table to be read again from.");
  if (values == adResyncAllValues) CancelUpdate();
  ForEachRow(records, [&](Row& row) {
    if (row.state == RowState::Added) return;
    std::optional<Values> fresh = table_->Reread(row.stored);
    if (!fresh) {
      row.state = RowState::Gone;
      // `ForEachRow` holds this exception back until the remaining rows have been read.
      throw _com_error(adErrNoCurrentRecord, "A record has been deleted from the database.");
    }
    row.stored = std::move(*fresh);
    // Otherwise just the stored values are renewed, and pending changes and the row's state
    // survive.
    if (values != adResyncAllValues) return;
    row.changes.clear();
    row.state = RowState::Unmodified;
  });
}

// Runs `work` on the current row, the rows that pass the filter, or all rows, skipping those that
// are `Gone`. A `_com_error` does not stop the loop: the first one is thrown again at the end, so
// the other rows are still handled.
void RowEditor::ForEachRow(AffectEnum records, const std::function<void(Row&)>& work) {
  if (records != adAffectCurrent && records != adAffectAll && (records != adAffectGroup || !cursor_.HasFilter())) {
    throw _com_error(adErrIllegalOperation, "A group of records needs a filter.");
  }
  const std::optional<std::size_t> current = GetCursor().Current();
  if (records == adAffectCurrent && !current) ThrowNoCurrentRecord();
  // For the current row the range holds one number: row 4 gives 4 up to but not including 5.
  const std::size_t end = records == adAffectCurrent ? *current + 1 : rowset_->rows.size();

  std::exception_ptr firstFailure;
  for (std::size_t number = records == adAffectCurrent ? *current : 0; number < end; ++number) {
    Row& row = rowset_->rows[number];
    if (row.state == RowState::Gone || (records == adAffectGroup && !cursor_.Passes(row))) continue;
    const bool wasVisible = row.IsVisible();
    try {
      work(row);
    } catch (const _com_error&) {
      if (!firstFailure) firstFailure = std::current_exception();
    }
    // Checked even after a failure, since `work` may hide a row and then throw, as `Resync` does.
    if (row.IsVisible() != wasVisible) ++rowset_->version;
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
}

}  // namespace dqv::ado
