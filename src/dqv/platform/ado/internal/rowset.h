#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dqv/platform/ado/internal/values.h"

namespace dqv::ado {

/// One value for each column. An empty value stands for "not set" or "not known", and differs from null.
using Values = std::vector<_variant_t>;

struct Column {
  CString name;
  DataTypeEnum type = adVarWChar;
  long size = 0;
  long attributes = 0;
  bool isAutoIncrement = false;
  CString schema{};  ///< That of the column's table, if the driver tells.
  /// A time with a zone, which is read without it: what is held may name another moment.
  bool isZoned = false;
};

enum class RowState : BYTE {
  Unmodified,
  // These three wait for the next batch update.
  Added,
  Modified,
  Deleted,
  /// Deleted for good. It keeps its number, so that no bookmark comes to mean another row.
  Gone,
};

struct Row {
  bool IsVisible() const { return state != RowState::Deleted && state != RowState::Gone; }
  bool IsPending() const { return state != RowState::Unmodified && state != RowState::Gone; }
  const _variant_t& Value(std::size_t column) const {
    return changes.empty() || changes[column].IsEmpty() ? stored[column] : changes[column];
  }

  Values stored;     ///< As the database has them.
  Values changes{};  ///< None at all unless the row is added or modified.
  RowState state = RowState::Unmodified;
};

/// A result in memory, shared by a record set and its clones.
struct Rowset {
  std::size_t ColumnAt(const ItemKey& key) const {
    return FindItem(columns, key, [](const Column& column) -> const CString& { return column.name; });
  }

  std::vector<Column> columns;
  std::deque<Row> rows;
  /// Rises whenever a row appears or disappears.
  std::uint64_t version = 0;
};

/// Moves every value that is set in `changes` into `values`.
inline void Overlay(Values& values, Values changes) {
  values.resize(std::max(values.size(), changes.size()));
  for (std::size_t column = 0; column < changes.size(); ++column) {
    if (!changes[column].IsEmpty()) values[column] = std::move(changes[column]);
  }
}

}  // namespace dqv::ado
