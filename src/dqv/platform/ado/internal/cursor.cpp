/*
 * Keeps an ordered, filtered list of row numbers and a position in it, while several cursors may
 * change the same rows. A deleted row keeps its place in the list and is counted 0 in a binary
 * indexed tree, which translates between places and positions. A change raises the rowset's
 * version; a cursor that finds its own version behind rebuilds the list and looks for its old row
 * in it.
 */
#include "dqv/platform/ado/internal/cursor.h"

#include <algorithm>
#include <bit>

namespace dqv::ado {
namespace {

// Adding 1 to the complement gives the two's complement negative, so 12 (1100) yields 4 (0100).
// Zero yields 0, which would stall the loops below; hence the tree counts from 1.
std::size_t LowestBit(std::size_t index) { return index & (~index + 1); }

}  // namespace

void Cursor::Counts::Reset(std::size_t size) {
  tree_.assign(size + 1, 0);
  for (std::size_t index = 1; index <= size; ++index) tree_[index] = static_cast<long>(LowestBit(index));
  total_ = static_cast<long>(size);
}

void Cursor::Counts::PushBack(long count) {
  const std::size_t index = tree_.size();
  // The new entry must also cover older places. At index 4 the lowest bit is 4, so it adds the sum
  // of places 1 to 3.
  tree_.push_back(count + Before(index - 1) - Before(index - LowestBit(index)));
  total_ += count;
}

void Cursor::Counts::Add(std::size_t place, long count) {
  for (std::size_t index = place + 1; index < tree_.size(); index += LowestBit(index)) tree_[index] += count;
  total_ += count;
}

long Cursor::Counts::Before(std::size_t places) const {
  long sum = 0;
  for (std::size_t index = places; index > 0; index -= LowestBit(index)) sum += tree_[index];
  return sum;
}

// Goes down by halving steps, skipping each block whose sum does not exceed the rank. For counts
// 1, 0, 1 and rank 1, step 2 skips a block with sum 1, step 1 skips nothing, and the result is
// place 2.
std::size_t Cursor::Counts::Find(long rank) const {
  std::size_t index = 0;
  for (std::size_t step = std::bit_floor(tree_.size() - 1); step > 0; step /= 2) {
    if (index + step < tree_.size() && tree_[index + step] <= rank) {
      index += step;
      rank -= tree_[index];
    }
  }
  return index;
}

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

std::vector<std::size_t> Cursor::Numbers() const {
  std::vector<std::size_t> numbers;
  numbers.reserve(static_cast<std::size_t>(Count()));
  for (std::size_t place = 0; place < numbers_.size(); ++place) {
    // A dropped row's entry in `placeOf_` is `kNowhere`, so it fails this test.
    if (placeOf_[numbers_[place]] == place) numbers.push_back(numbers_[place]);
  }
  return numbers;
}

void Cursor::MoveTo(long position) {
  position_ = std::clamp(position, -1L, Count());
  deleted_.reset();
}

void Cursor::MoveBy(long rows) {
  // A move by nothing must not end the gap, which `MoveTo` would do.
  if (rows == 0) return;
  const long reach = Count() + 1;
  // Clamping first keeps the sum from overflowing. In a gap, `position_` is already that of the
  // next row: from a gap at 3, a move by 1 goes to 3 and a move by -1 to 2.
  MoveTo(position_ + std::clamp(rows, -reach, reach) - (deleted_ && rows > 0 ? 1 : 0));
}

bool Cursor::MoveToRow(std::size_t number) {
  if (number >= placeOf_.size() || placeOf_[number] == kNowhere) return false;
  const std::size_t place = placeOf_[number];
  MoveTo(numbers_.size() == static_cast<std::size_t>(Count()) ? static_cast<long>(place) : live_.Before(place));
  return true;
}

void Cursor::Append(Row row) {
  const std::size_t number = rowset_->rows.size();
  placeOf_.resize(number + 1, kNowhere);
  placeOf_[number] = numbers_.size();
  numbers_.push_back(number);
  live_.PushBack(1);
  rowset_->rows.push_back(std::move(row));
  // Taking over the new version keeps this cursor from rebuilding, which could filter out or move
  // the new row. Other cursors on the rowset see the difference and rebuild.
  version_ = ++rowset_->version;
  MoveTo(Count() - 1);
}

void Cursor::DropCurrent() {
  if (!deleted_) {
    // The place stays, counted 0, so that no other row's place changes.
    const std::size_t place = PlaceAt(position_);
    deleted_ = numbers_[place];
    placeOf_[*deleted_] = kNowhere;
    live_.Add(place, -1);
  }
  version_ = ++rowset_->version;
}

// Everything about the old view must be read before `numbers_` is replaced, since positions mean
// nothing afterwards.
void Cursor::Rebuild() {
  const std::optional<std::size_t> current = Current();
  const bool wasAfterLast = IsAfterLast();
  // Each row up to the cursor, to tell where the gap is if the current row has left.
  std::vector<bool> wasPassed(rowset_->rows.size());
  if (position_ > 0 && !numbers_.empty()) {
    const std::size_t end = position_ < Count() ? PlaceAt(position_) : numbers_.size();
    for (std::size_t place = 0; place < end; ++place) {
      if (placeOf_[numbers_[place]] == place) wasPassed[numbers_[place]] = true;
    }
  }

  std::deque<std::size_t> numbers;
  for (std::size_t number = 0; number < rowset_->rows.size(); ++number) {
    const Row& row = rowset_->rows[number];
    if (row.IsVisible() && Passes(row)) numbers.push_back(number);
  }
  SortRows(numbers, order_, *rowset_);
  numbers_ = std::move(numbers);
  placeOf_.assign(rowset_->rows.size(), kNowhere);
  for (std::size_t place = 0; place < numbers_.size(); ++place) placeOf_[numbers_[place]] = place;
  live_.Reset(numbers_.size());
  version_ = rowset_->version;

  if (!current) {
    MoveTo(wasAfterLast ? Count() : -1);
  } else if (!MoveToRow(*current)) {
    const auto isPassed = [&](std::size_t number) { return wasPassed[number]; };
    // The gap comes just after the last row that was already passed. If the new view is {4, 9, 2,
    // 7} and 4 and 2 were passed, the position is 3; with none passed it is 0. `MoveTo` would
    // clear `deleted_`, so both are set directly.
    position_ = numbers_.rend() - std::find_if(numbers_.rbegin(), numbers_.rend(), isPassed);
    deleted_ = current;
  }
}

}  // namespace dqv::ado
