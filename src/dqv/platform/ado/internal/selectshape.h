#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "dqv/platform/ado/internal/tokens.h"

namespace dqv::ado {

/// Where the columns of a query come from. Drivers cannot be asked: SQLite's gives an alias as the base column, which
/// would send an update to the wrong column or row, and FreeTDS gives nothing.
struct SelectShape {
  struct Item {
    bool isStar = false;
    std::optional<Token> column{};  ///< Nothing for an expression.
  };

  std::vector<Item> items;
  std::vector<Token> table;  ///< The name, after whatever qualifies it.
};

/// Nothing unless each row of the result is one row of one table: no join, union, grouping or DISTINCT.
DQV_API std::optional<SelectShape> ReadSelectShape(std::string_view sql);

/// True when the text is nothing but a name, perhaps a qualified one.
bool IsLoneName(std::string_view sql);

}  // namespace dqv::ado
