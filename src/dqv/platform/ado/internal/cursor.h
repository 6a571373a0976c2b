#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "dqv/platform/ado/internal/criteria.h"

namespace dqv::ado {

/// One record set's view of shared rows: those that pass its filter, in its order, and a place among them. The view
/// follows rows that a clone adds or deletes. A row that is edited or added keeps its place until the view is next
/// built, so a loop that changes the filtered or sorted field still visits each row once.
///
/// Positions count the view from 0; -1 is before the first row and `Count()` after the last. A row's number is its
/// index in the rowset and never changes.
class Cursor {
 public:
  explicit Cursor(std::shared_ptr<Rowset> rowset);

  /// These move to the first row.
  void SetFilter(RowTest filter);
  void SetOrder(std::vector<SortColumn> order);
  bool HasFilter() const { return filter_ != nullptr; }
  bool Passes(const Row& row) const { return !filter_ || filter_(row); }

  /// Catches up with what happened to the rows. Call it before anything below.
  void Refresh() {
    if (version_ != rowset_->version) Rebuild();
  }

  const std::deque<std::size_t>& Numbers() const { return numbers_; }
  long Count() const { return static_cast<long>(numbers_.size()); }
  long Position() const { return position_; }
  bool IsBeforeFirst() const { return !deleted_ && (position_ < 0 || numbers_.empty()); }
  bool IsAfterLast() const { return !deleted_ && (position_ >= Count() || numbers_.empty()); }
  /// The current row's number, also when that row has left the view under the cursor.
  std::optional<std::size_t> Current() const {
    if (deleted_ || position_ < 0 || position_ >= Count()) return deleted_;
    return numbers_[position_];
  }

  /// A place outside the view is before the first row or after the last.
  void MoveTo(long position);
  void MoveBy(long rows);
  /// False when that row is not in the view.
  bool MoveToRow(std::size_t number);

  /// Adds the row to the rowset and to the end of the view, and moves to it.
  void Append(Row row);
  /// For when the current row has just become invisible. The cursor stays in the gap until it is moved.
  void DropCurrent();

 private:
  void Rebuild();

  std::shared_ptr<Rowset> rowset_;
  RowTest filter_;
  std::vector<SortColumn> order_;
  std::deque<std::size_t> numbers_;
  std::uint64_t version_ = 0;
  long position_ = 0;
  /// Set while the cursor is in a gap; `position_` is then that of the row after it.
  std::optional<std::size_t> deleted_;
};

}  // namespace dqv::ado
