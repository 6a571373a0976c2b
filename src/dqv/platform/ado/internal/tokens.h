#pragma once

// The words of SQL and of filter, search and sort criteria. All text here is ANSI.

#include <optional>
#include <string_view>
#include <vector>

#include "dqv/platform/ado/comerror.h"
#include "dqv/platform/base/cstring.h"

namespace dqv::ado {

/// `text` between the two characters, with every `close` in it doubled.
CString Quoted(CString text, char open, char close);

/// The inverse. Takes the quoted text from the start of `rest`; nothing when it does not end.
std::optional<CString> TakeQuoted(std::string_view& rest, char close);

struct Token {
  enum class Kind { End, Word, QuotedName, Text, Symbol, Unfinished };

  bool IsName() const { return kind == Kind::Word || kind == Kind::QuotedName; }
  /// True for that symbol, or for that word in any case and without quotes.
  bool Is(std::string_view wanted) const;
  bool IsAnyOf(std::initializer_list<std::string_view> wanted) const;

  Kind kind = Kind::End;
  CString text{};  ///< Without its quotes.
};

/// Reads tokens one ahead, and skips blanks and comments. It views the text.
class TokenReader {
 public:
  /// In criteria "#2024-03-05#" is a text, and a word may hold signs and points, as numbers do.
  enum class Syntax { Sql, Criteria };

  TokenReader(std::string_view text, Syntax syntax);

  const Token& Peek() const { return next_; }
  bool IsAtEnd() const { return next_.kind == Token::Kind::End; }
  Token Take();
  /// Takes the next token only when it is `wanted`.
  bool Skip(std::string_view wanted);

 private:
  Token Scan();
  Token ScanQuoted(Token::Kind kind, char close);
  Token Cut(Token::Kind kind, std::size_t size);
  void SkipBlanksAndComments();
  bool IsWordCharacter(char character) const;

  std::string_view rest_;
  Syntax syntax_;
  Token next_;
};

}  // namespace dqv::ado
