#include "dqv/platform/ado/internal/cursor.h"

#include <algorithm>

namespace dqv::ado {

Cursor::Cursor(std::shared_ptr<Rowset> rowset) : rowset_(std::move(rowset)) { SetFilter(nullptr); }

void Cursor::SetFilter(RowTest filter) {
  filter_ = std::move(filter);
  Rebuild();
  MoveTo(0);
}

void Cursor::SetOrder(std::vector<SortColumn> order) {
  order_ = std::move(order);
  Rebuild();
  MoveTo(0);
}

void Cursor::MoveTo(long position) {
  position_ = std::clamp(position, -1L, Count());
  deleted_.reset();
}

void Cursor::MoveBy(long rows) {
  if (rows == 0) return;
  const long reach = Count() + 1;
  MoveTo(position_ + std::clamp(rows, -reach, reach) - (deleted_ && rows > 0 ? 1 : 0));
}

bool Cursor::MoveToRow(std::size_t number) {
  // Without an order the numbers rise.
  const auto found = order_.empty() ? std::ranges::lower_bound(numbers_, number) : std::ranges::find(numbers_, number);
  if (found == numbers_.end() || *found != number) return false;
  MoveTo(found - numbers_.begin());
  return true;
}

void Cursor::Append(Row row) {
  numbers_.push_back(rowset_->rows.size());
  rowset_->rows.push_back(std::move(row));
  version_ = ++rowset_->version;
  MoveTo(Count() - 1);
}

void Cursor::DropCurrent() {
  if (!deleted_) {
    deleted_ = numbers_[position_];
    numbers_.erase(numbers_.begin() + position_);
  }
  version_ = ++rowset_->version;
}

void Cursor::Rebuild() {
  const std::optional<std::size_t> current = Current();
  const bool wasAfterLast = IsAfterLast();
  // Each row up to the cursor, to tell where the gap is if the current row has left.
  std::vector<bool> wasPassed(rowset_->rows.size());
  for (long position = 0; position < std::min(position_, Count()); ++position) wasPassed[numbers_[position]] = true;

  std::deque<std::size_t> numbers;
  for (std::size_t number = 0; number < rowset_->rows.size(); ++number) {
    const Row& row = rowset_->rows[number];
    if (row.IsVisible() && Passes(row)) numbers.push_back(number);
  }
  SortRows(numbers, order_, *rowset_);
  numbers_ = std::move(numbers);
  version_ = rowset_->version;

  if (!current) {
    MoveTo(wasAfterLast ? Count() : -1);
  } else if (!MoveToRow(*current)) {
    const auto isPassed = [&](std::size_t number) { return wasPassed[number]; };
    position_ = numbers_.rend() - std::find_if(numbers_.rbegin(), numbers_.rend(), isPassed);
    deleted_ = current;
  }
}

}  // namespace dqv::ado
