/*
 * Cuts SQL or criteria into tokens, and puts names and texts into quotes or takes them out.
 * TokenReader keeps the unread text in rest_ and one scanned token in next_. Scan skips blanks and
 * comments, chooses the kind by the first character, and shortens rest_ through ScanQuoted or Cut.
 */
#include "dqv/platform/ado/internal/tokens.h"

#include <algorithm>

#include "dqv/platform/base/internal/text.h"

namespace dqv::ado {

constexpr auto npos = std::string_view::npos;

CString Quoted(CString text, char open, char close) {
  text.Replace(std::string(1, close), std::string(2, close));
  return CString() + open + text + close;
}

std::optional<CString> TakeQuoted(std::string_view& rest, char close) {
  CString text;
  // Starts behind the opening quote, which is not checked. For 'a''b' the quote at 2 is doubled,
  // so one is kept and the search goes on at 4; the quote at 5 stands alone and ends the text as
  // a'b.
  for (std::size_t from = 1, end = 0; (end = FindChar(rest, close, from)) != npos; from = end + 2) {
    text += rest.substr(from, end - from);
    if (!rest.substr(end + 1).starts_with(close)) {
      rest.remove_prefix(end + 1);
      return text;
    }
    text += close;
  }
  // `rest` is still untouched here, which lets ScanQuoted cut all of it as Unfinished.
  return std::nullopt;
}

bool Token::Is(std::string_view wanted) const {
  // Quoted names and texts never match, so [select] is not mistaken for the keyword.
  return (kind == Kind::Word || kind == Kind::Symbol) && EqualsNoCase(text, wanted);
}

bool Token::IsAnyOf(std::initializer_list<std::string_view> wanted) const {
  return std::ranges::any_of(wanted, [this](std::string_view one) { return Is(one); });
}

// Scan uses rest_ and syntax_, so next_ must stay declared after both.
TokenReader::TokenReader(std::string_view text, Syntax syntax) : rest_(text), syntax_(syntax), next_(Scan()) {}

Token TokenReader::Take() { return std::exchange(next_, Scan()); }

bool TokenReader::Skip(std::string_view wanted) {
  if (!next_.Is(wanted)) return false;
  Take();
  return true;
}

Token TokenReader::Scan() {
  SkipBlanksAndComments();
  if (rest_.empty()) return {};
  const char first = rest_[0];
  if (first == '\'' || (first == '#' && syntax_ == Syntax::Criteria)) return ScanQuoted(Token::Kind::Text, first);
  if (first == '"' || first == '`' || first == '[')
    return ScanQuoted(Token::Kind::QuotedName, first == '[' ? ']' : first);

  // Steps by CharSize, so that the later bytes of a longer character are not tested on their own.
  std::size_t size = 0;
  while (size < rest_.size() && IsWordCharacter(rest_[size])) size += CharSize(rest_, size);
  if (size > 0) return Cut(Token::Kind::Word, size);
  const bool isPair = rest_.starts_with("<=") || rest_.starts_with(">=") || rest_.starts_with("<>");
  return Cut(Token::Kind::Symbol, isPair ? 2 : 1);
}

Token TokenReader::ScanQuoted(Token::Kind kind, char close) {
  std::optional<CString> text = TakeQuoted(rest_, close);
  return text ? Token{kind, std::move(*text)} : Cut(Token::Kind::Unfinished, rest_.size());
}

Token TokenReader::Cut(Token::Kind kind, std::size_t size) {
  Token token{kind, rest_.substr(0, size)};
  rest_.remove_prefix(size);
  return token;
}

void TokenReader::SkipBlanksAndComments() {
  rest_ = Trimmed(rest_);
  while (syntax_ == Syntax::Sql && (rest_.starts_with("--") || rest_.starts_with("/*"))) {
    const std::string_view closer = rest_[0] == '-' ? "\n" : "*/";
    const std::size_t end = rest_.find(closer, 2);
    rest_ = end == npos ? std::string_view() : Trimmed(rest_.substr(end + closer.size()));
  }
}

bool TokenReader::IsWordCharacter(char character) const {
  const auto byte = static_cast<BYTE>(character);
  const std::string_view others = syntax_ == Syntax::Criteria ? "_$.+-" : "_$#@";
  return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         others.find(character) != npos;
}

}  // namespace dqv::ado
