/*
 * Turns filter and sort texts into things that can be applied to rows. A recursive parser resolves
 * field names to column indexes and builds nested closures, one for each comparison and one for
 * each group of alternatives; a row is then tested without touching the text again. Sorting works
 * on row numbers and leaves the rows where they are.
 */
#include "dqv/platform/ado/internal/criteria.h"

#include <algorithm>
#include <numeric>

#include "dqv/platform/ado/internal/tokens.h"

namespace dqv::ado {
namespace {

// Bounds the recursion of the parser and of the tests it builds. Depth starts at 0, so 64 nested
// parentheses are accepted and the 65th throws.
constexpr int kDeepestNesting = 64;

[[noreturn]] void ThrowMalformed() { throw _com_error(adErrInvalidArgument, "The criteria are malformed."); }

std::size_t TakeColumn(TokenReader& tokens, const Rowset& rowset) {
  if (!tokens.Peek().IsName()) ThrowMalformed();
  return rowset.ColumnAt(tokens.Take().text);
}

/// `pieces` are what stands before, between and after the wildcards.
bool IsLike(std::string_view text, const std::vector<std::string>& pieces) {
  // No wildcard means that the whole text must match.
  if (pieces.size() == 1) return text == pieces[0];
  if (!text.starts_with(pieces.front())) return false;
  text.remove_prefix(pieces.front().size());
  // Taking the earliest match of each middle piece leaves the most text for the rest. For `a*b*c`
  // and `axbxc`, `a` leaves `xbxc`, `b` leaves `xc`, and that ends with `c`. Since matched text is
  // removed, `a*a` does not match a lone `a`.
  for (std::size_t piece = 1; piece + 1 < pieces.size(); ++piece) {
    const std::size_t at = text.find(pieces[piece]);
    if (at == std::string_view::npos) return false;
    text.remove_prefix(at + pieces[piece].size());
  }
  return text.ends_with(pieces.back());
}

// Both `%` and `*` are wildcards. Pattern and value are put in lower case, so the match ignores
// case; an empty or null value matches no pattern, not even `*`.
RowTest LikeTest(std::size_t column, CString pattern) {
  pattern.Replace('%', '*');
  std::vector<std::string> pieces;
  for (const std::string_view piece : Split(pattern, '*')) pieces.push_back(LowerCaseUtf8(AnsiToUtf8(piece).str()));
  return [column, pieces](const Row& row) {
    const _variant_t& value = row.Value(column);
    return !value.IsEmptyOrNull() && IsLike(LowerCaseUtf8(PrintValue(value)), pieces);
  };
}

RowTest NullTest(std::size_t column, const Token& comparison) {
  if (!comparison.IsAnyOf({"=", "<>"})) ThrowMalformed();
  return [column, wantsNull = comparison.Is("=")](const Row& row) {
    return row.Value(column).IsEmptyOrNull() == wantsNull;
  };
}

// Reduces the operator to the outcomes that it accepts, and makes the operand's sort key once
// instead of for each row. `<>`, for example, accepts less and greater but not equal.
RowTest ComparisonTest(std::size_t column, const Token& comparison, const _variant_t& operand) {
  const bool takesLess = comparison.IsAnyOf({"<", "<=", "<>"});
  const bool takesEqual = comparison.IsAnyOf({"=", "<=", ">="});
  const bool takesGreater = comparison.IsAnyOf({">", ">=", "<>"});
  if (!takesLess && !takesEqual && !takesGreater) ThrowMalformed();
  return [=, key = SortKey(operand)](const Row& row) {
    const _variant_t& value = row.Value(column);
    // A null field fails every comparison here, `<>` included; only `NullTest` can select it.
    if (value.IsEmptyOrNull()) return false;
    const std::partial_ordering order = SortKey(value) <=> key;
    if (std::is_eq(order)) return takesEqual;
    return std::is_lt(order) ? takesLess : takesGreater;
  };
}

_variant_t Operand(const Token& token, DataTypeEnum type) {
  // Only an unquoted word loses its dollar sign: `$5` is read as 5, while a quoted text keeps it.
  const bool hasDollar = token.kind == Token::Kind::Word && token.text.GetAt(0) == '$';
  const _variant_t text = token.text.Mid(hasDollar ? 1 : 0);
  // A fraction keeps its meaning beside an integer field.
  return Coerce(text, IsIntegerType(StorageOf(type)) ? adDecimal : type);
}

// AND binds tighter than OR: `a=1 OR b=2 AND c=3` becomes the alternatives {a=1} and {b=2, c=3}.
// The rowset is needed only while parsing. The finished tests hold column indexes, so they outlive
// the parser but depend on the columns keeping their places.
class CriteriaParser {
 public:
  CriteriaParser(std::string_view text, const Rowset& rowset)
      : tokens_(text, TokenReader::Syntax::Criteria), rowset_(rowset) {}

  RowTest ParseAll() {
    RowTest test = ParseAlternatives(0);
    // Catches what is left after a complete expression, such as a closing parenthesis too many.
    if (!tokens_.IsAtEnd()) ThrowMalformed();
    return test;
  }

 private:
  RowTest ParseAlternatives(int depth) {
    std::vector<std::vector<RowTest>> alternatives;
    do {
      alternatives.emplace_back();
      do {
        alternatives.back().push_back(ParseTerm(depth));
      } while (tokens_.Skip("AND"));
    } while (tokens_.Skip("OR"));

    return [alternatives = std::move(alternatives)](const Row& row) {
      return std::ranges::any_of(alternatives, [&](const std::vector<RowTest>& terms) {
        return std::ranges::all_of(terms, [&](const RowTest& term) { return term(row); });
      });
    };
  }

  RowTest ParseTerm(int depth) {
    if (!tokens_.Skip("(")) return ParseComparison();
    if (depth == kDeepestNesting) ThrowMalformed();
    RowTest test = ParseAlternatives(depth + 1);
    if (!tokens_.Skip(")")) ThrowMalformed();
    return test;
  }

  RowTest ParseComparison() {
    const std::size_t column = TakeColumn(tokens_, rowset_);
    const Token comparison = tokens_.Take();
    const Token operand = tokens_.Take();
    if (operand.kind != Token::Kind::Word && operand.kind != Token::Kind::Text) ThrowMalformed();
    // NULL is looked for before LIKE, so `note LIKE NULL` ends in `NullTest` and throws.
    if (operand.Is("NULL")) return NullTest(column, comparison);
    if (comparison.Is("LIKE")) return LikeTest(column, operand.text);
    return ComparisonTest(column, comparison, Operand(operand, rowset_.columns[column].type));
  }

  TokenReader tokens_;
  const Rowset& rowset_;
};

// Makes each row's key once, then sorts places instead of the numbers, so that keys and numbers
// stay paired. Numbers {7, 2, 5} with keys {C, A, B} give places {1, 2, 0} and so {2, 5, 7}.
void SortByColumn(std::deque<std::size_t>& numbers, const SortColumn& by, const Rowset& rowset) {
  std::vector<SortKey> keys;
  keys.reserve(numbers.size());
  for (const std::size_t number : numbers) keys.emplace_back(rowset.rows[number].Value(by.column));
  std::vector<std::size_t> places(numbers.size());
  std::iota(places.begin(), places.end(), 0);
  std::stable_sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) {
    // Descending swaps the operands. Reversing an ascending result would also reverse equal rows.
    return by.isDescending ? keys[b] < keys[a] : keys[a] < keys[b];
  });

  std::deque<std::size_t> sorted;
  for (const std::size_t place : places) sorted.push_back(numbers[place]);
  numbers = std::move(sorted);
}

}  // namespace

RowTest ParseCriteria(std::string_view text, const Rowset& rowset) { return CriteriaParser(text, rowset).ParseAll(); }

std::vector<SortColumn> ParseSort(std::string_view text, const Rowset& rowset) {
  TokenReader tokens(text, TokenReader::Syntax::Criteria);
  std::vector<SortColumn> order;
  while (!tokens.IsAtEnd()) {
    if (!order.empty() && !tokens.Skip(",")) ThrowMalformed();
    const std::size_t column = TakeColumn(tokens, rowset);
    // Consumes at most one direction word. `ASC` ends the test as false, and with neither word the
    // order is ascending.
    order.push_back({column, !tokens.Skip("ASC") && tokens.Skip("DESC")});
  }
  return order;
}

void SortRows(std::deque<std::size_t>& numbers, const std::vector<SortColumn>& order, const Rowset& rowset) {
  // Sorts by the last column first. Each pass is stable, so the first column, sorted last,
  // decides, and later columns only settle its ties.
  std::for_each(order.rbegin(), order.rend(), [&](const SortColumn& by) { SortByColumn(numbers, by, rowset); });
}

}  // namespace dqv::ado
