/*
 * Reads a SELECT token by token, just far enough to tell which table and columns its result comes
 * from. `ReadSelectShape` passes one `TokenReader` through the helpers, each of which moves it
 * forward, so they must run in the order of the clauses. Whatever does not fit the simple form
 * ends in no shape at all.
 */
#include "dqv/platform/ado/internal/selectshape.h"

#include "dqv/platform/base/internal/text.h"

namespace dqv::ado {
namespace {

/// Takes one token, or a parenthesis with all that is in it.
void SkipTerm(TokenReader& tokens) {
  int depth = 0;
  do {
    const Token token = tokens.Take();
    // For `(a, (b))` the depth goes 1, 2, 1, 0, and the loop stops after the last parenthesis.
    depth += static_cast<int>(token.Is("(")) - static_cast<int>(token.Is(")"));
  } while (depth > 0 && !tokens.IsAtEnd());
}

/// `a`, `a.b` and so on, where the last may be a star. None when the text starts otherwise.
std::vector<Token> TakeQualifiedName(TokenReader& tokens) {
  std::vector<Token> names;
  do {
    if (!tokens.Peek().IsName() && !tokens.Peek().Is("*")) return {};
    names.push_back(tokens.Take());
  } while (tokens.Skip("."));
  return names;
}

bool IsAtEndOfItem(const TokenReader& tokens) { return tokens.IsAtEnd() || tokens.Peek().IsAnyOf({",", "FROM"}); }

// Tells words that pass for names but are not columns, so that `NULL` or `@p` counts as an
// expression.
bool IsConstant(const Token& token) {
  return token.kind == Token::Kind::Word &&
         (IsDigits(token.text.Left(1)) || token.text.GetAt(0) == '@' ||
          token.IsAnyOf({"NULL", "TRUE", "FALSE", "NOT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP"}));
}

SelectShape::Item TakeItem(TokenReader& tokens) {
  const std::vector<Token> names = TakeQualifiedName(tokens);
  const bool isName = !names.empty() && !IsConstant(names.front());
  // `a b` and `a AS b` are a column with an alias, but `a ISNULL` is an expression, and its
  // operator must not be taken for an alias.
  if (isName && !IsAtEndOfItem(tokens) && !tokens.Peek().IsAnyOf({"ISNULL", "NOTNULL"})) {
    tokens.Skip("AS");
    if (tokens.Peek().IsName()) tokens.Take();
  }
  if (isName && IsAtEndOfItem(tokens)) {
    // Keeps the last name: `t.a AS x` gives `a`.
    return names.back().Is("*") ? SelectShape::Item{.isStar = true} : SelectShape::Item{.column = names.back()};
  }
  while (!IsAtEndOfItem(tokens)) SkipTerm(tokens);
  return {};
}

bool IsAtEndOfTable(const TokenReader& tokens) {
  return tokens.IsAtEnd() || tokens.Peek().IsAnyOf({"WHERE", "ORDER", "LIMIT", "OFFSET", "FETCH", "FOR", "WITH", ";"});
}

}  // namespace

std::optional<SelectShape> ReadSelectShape(std::string_view sql) {
  TokenReader tokens(sql, TokenReader::Syntax::Sql);
  if (!tokens.Skip("SELECT") || tokens.Skip("DISTINCT")) return std::nullopt;
  tokens.Skip("ALL");
  // Looks ahead on a copy, so that a column called `top` stays unread unless a number or
  // parenthesis follows.
  if (TokenReader ahead = tokens; ahead.Skip("TOP") && (ahead.Peek().Is("(") || IsDigits(ahead.Peek().text))) {
    SkipTerm(ahead);
    ahead.Skip("PERCENT");
    tokens = ahead;
  }

  SelectShape shape;
  do {
    shape.items.push_back(TakeItem(tokens));
  } while (tokens.Skip(","));
  if (!tokens.Skip("FROM")) return std::nullopt;
  shape.table = TakeQualifiedName(tokens);
  tokens.Skip("AS");
  // The end is checked first, or WHERE would be taken for an alias. In `FROM a JOIN b`, JOIN is
  // taken as one, and the `b` left over then rules the query out.
  if (!IsAtEndOfTable(tokens) && tokens.Peek().IsName()) tokens.Take();
  if (shape.table.empty() || !IsAtEndOfTable(tokens)) return std::nullopt;

  // Parentheses are skipped whole, so a GROUP BY inside a subquery does not count.
  for (; !tokens.IsAtEnd(); SkipTerm(tokens)) {
    if (tokens.Peek().IsAnyOf({"GROUP", "HAVING", "UNION", "INTERSECT", "EXCEPT"})) return std::nullopt;
  }
  return shape;
}

bool IsLoneName(std::string_view sql) {
  TokenReader tokens(sql, TokenReader::Syntax::Sql);
  return !TakeQualifiedName(tokens).empty() && tokens.IsAtEnd();
}

}  // namespace dqv::ado
