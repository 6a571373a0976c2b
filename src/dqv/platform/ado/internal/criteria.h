#pragma once

// The small languages of `Filter`, `Find` and `Sort`. Parsing throws `_com_error` for bad syntax, for an unknown field
// and for a value that its field cannot hold.

#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "dqv/platform/ado/internal/rowset.h"

namespace dqv::ado {

using RowTest = std::function<bool(const Row&)>;

/// Comparisons such as `[Car no] LIKE 'B*'`, `speed >= 80`, `seen < #2024-03-05#` and `note = NULL`, joined by AND, OR
/// and parentheses.
RowTest ParseCriteria(std::string_view text, const Rowset& rowset);

struct SortColumn {
  std::size_t column;
  bool isDescending;
};

/// A list such as `name, [Car no] DESC`; none for a blank text.
std::vector<SortColumn> ParseSort(std::string_view text, const Rowset& rowset);

/// Orders row numbers. Equal rows keep their order.
void SortRows(std::deque<std::size_t>& numbers, const std::vector<SortColumn>& order, const Rowset& rowset);

}  // namespace dqv::ado
