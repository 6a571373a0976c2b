/*
 * Splits connection strings into keys and values, quotes single values so that they can be read
 * back, and picks the connection string out of a data-link file's bytes. The parsing helpers share
 * one shrinking view: each takes what it reads off the front, so the constructor's loop goes on
 * where the last value ended.
 */
#include "dqv/platform/ado/internal/connectionstring.h"

#include <algorithm>

#include "dqv/platform/ado/internal/tokens.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv::ado {
namespace {

constexpr auto npos = std::string_view::npos;

[[noreturn]] void ThrowMalformed() { throw _com_error(adErrInvalidArgument, "The connection string is malformed."); }

bool StartsQuoted(std::string_view text) { return !text.empty() && std::string_view("\"'{").find(text[0]) != npos; }

// Leaves the semicolon in `rest`. The constructor's loop drops it, which also lets empty pieces
// pass, as in `a=1;;b=2`.
std::string_view TakePiece(std::string_view& rest) {
  const std::string_view piece = rest.substr(0, rest.find(';'));
  rest.remove_prefix(piece.size());
  return Trimmed(piece);
}

CString TakeValue(std::string_view& rest) {
  rest = Trimmed(rest);
  if (!StartsQuoted(rest)) return TakePiece(rest);
  const std::optional<CString> value = TakeQuoted(rest, rest[0] == '{' ? '}' : rest[0]);
  // Only blanks may stand between the closing quote and the next semicolon, so `"a"b;` throws.
  if (!value || !TakePiece(rest).empty()) ThrowMalformed();
  return *value;
}

CString DecodeDataLink(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return Utf8ToAnsi(Utf8View(bytes.substr(3)));
  const bool isBigEndian = bytes.starts_with("\xFE\xFF");
  // Without a byte order mark, a zero second byte marks little-endian UTF-16, where `[` is 5B 00.
  // Other bytes are returned as they are.
  if (isBigEndian || bytes.starts_with("\xFF\xFE")) {
    bytes.remove_prefix(2);
  } else if (bytes.size() < 2 || bytes[1] != '\0') {
    return bytes;
  }
  std::u16string text;
  for (; bytes.size() >= 2; bytes.remove_prefix(2)) {
    const auto high = static_cast<BYTE>(bytes[isBigEndian ? 0 : 1]);
    text += static_cast<char16_t>(high << 8 | static_cast<BYTE>(bytes[isBigEndian ? 1 : 0]));
  }
  return Utf16ToAnsi(text);
}

}  // namespace

ConnectionString::ConnectionString(std::string_view text) {
  if (text.find('\0') != npos) ThrowMalformed();
  for (text = Trimmed(text); !text.empty(); text = Trimmed(text)) {
    if (text[0] == ';') {
      text.remove_prefix(1);
      continue;
    }
    // Whichever comes first decides: in `a;b=c` it is the semicolon, so `a` has no value and the
    // text is refused.
    const std::size_t equals = text.find_first_of("=;");
    if (equals == 0 || equals == npos || text[equals] != '=') ThrowMalformed();
    const std::string_view key = Trimmed(text.substr(0, equals));
    text.remove_prefix(equals + 1);
    entries_.push_back({key, TakeValue(text)});
  }
}

CString ConnectionString::Value(std::initializer_list<std::string_view> keys) const {
  CString value;
  for (const Entry& entry : entries_) {
    if (std::ranges::any_of(keys, [&](std::string_view key) { return EqualsNoCase(key, entry.key); })) {
      value = entry.value;
    }
  }
  return value;
}

CString QuoteConnectionValue(const CString& value) {
  // A quote further inside needs no quoting, because `TakeValue` looks only at the first
  // character.
  const bool isPlain = value.Find(';') < 0 && !StartsQuoted(value) && Trimmed(value) == value.Bytes();
  return isPlain ? value : Quoted(value, '"', '"');
}

CString ReadDataLink(std::string_view bytes) {
  const CString text = DecodeDataLink(bytes);
  for (const std::string_view untrimmed : Split(text, '\n')) {
    const std::string_view line = Trimmed(untrimmed);
    if (!line.empty() && line[0] != '[' && line[0] != ';') return line;
  }
  return {};
}

}  // namespace dqv::ado
