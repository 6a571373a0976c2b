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
/// index in the rowset and never changes. Moving to a row, dropping one and reading a position each cost a logarithm of
/// the view's size, under a sort too.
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

  /// The numbers of the rows in the view, in its order.
  std::vector<std::size_t> Numbers() const;
  long Count() const { return live_.Total(); }
  long Position() const { return position_; }
  bool IsBeforeFirst() const { return !deleted_ && (position_ < 0 || numbers_.empty()); }
  bool IsAfterLast() const { return !deleted_ && (position_ >= Count() || numbers_.empty()); }
  /// The current row's number, also when that row has left the view under the cursor.
  std::optional<std::size_t> Current() const {
    if (deleted_ || position_ < 0 || position_ >= Count()) return deleted_;
    return numbers_[PlaceAt(position_)];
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
  /// Counts of 0 or 1, one for each place in the view, with sums of the first places in logarithmic time.
  class Counts {
   public:
    void Reset(std::size_t size);
    void PushBack(long count);
    void Add(std::size_t place, long count);
    /// The sum of the first `places`.
    long Before(std::size_t places) const;
    long Total() const { return total_; }
    /// The place that holds the `rank`th 1, counted from 0; `rank` is below `Total()`.
    std::size_t Find(long rank) const;

   private:
    std::vector<long> tree_{0};  ///< From 1; each entry sums the places below it down to its lowest set bit.
    long total_ = 0;
  };

  /// Where in `numbers_` the row at `position` is; quick until a row is dropped.
  std::size_t PlaceAt(long position) const {
    return numbers_.size() == static_cast<std::size_t>(Count()) ? static_cast<std::size_t>(position)
                                                                : live_.Find(position);
  }
  void Rebuild();

  std::shared_ptr<Rowset> rowset_;
  RowTest filter_;
  std::vector<SortColumn> order_;
  /// The view's row numbers in order, including those dropped since it was built, which `live_` counts 0.
  std::deque<std::size_t> numbers_;
  /// For each row number, its place in `numbers_` while it is in the view, else `kNowhere`.
  static constexpr std::size_t kNowhere = SIZE_MAX;
  std::vector<std::size_t> placeOf_;
  Counts live_;
  std::uint64_t version_ = 0;
  long position_ = 0;
  /// Set while the cursor is in a gap; `position_` is then that of the row after it.
  std::optional<std::size_t> deleted_;
};

}  // namespace dqv::ado
