#include "dqv/platform/base/internal/escape.h"

#include <optional>

#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kMark = "@esc@";
constexpr std::string_view kAlwaysEscaped = "\r\n\0"sv;
constexpr std::size_t npos = std::string_view::npos;

/// Nothing for a field that the escape cannot have written; that one is an ordinary value.
std::optional<std::string> Decode(std::string_view field) {
  if (!field.starts_with(kMark) || field.find('%') == npos) return std::nullopt;
  std::string value;
  for (std::size_t at = kMark.size(); at < field.size(); ++at) {
    if (field[at] != '%') {
      value += field[at];
      continue;
    }
    const std::optional<char> byte = HexByte(field.substr(at + 1));
    if (!byte) return std::nullopt;
    value += *byte;
    at += 2;
  }
  return value;
}

/// What an INI reader drops besides line ends. None of these bytes can end a double-byte character.
constexpr std::string_view kBlanks = " \t\v\f";

void AppendEncoded(CString& field, std::string_view bytes) {
  for (const char byte : bytes) field += Formatted("%%%02X", static_cast<BYTE>(byte));
}

/// Escapes the first `head` and the last `tail` bytes whatever they are.
CString Escaped(std::string_view value, std::string_view separators, std::size_t head, std::size_t tail) {
  if (head == 0 && tail == 0 && FindFirstOf(value, separators) == npos && FindFirstOf(value, kAlwaysEscaped) == npos &&
      !Decode(value)) {
    return value;
  }
  const std::string escaped = std::string(separators).append(kAlwaysEscaped).append("%");
  CString field = kMark;
  AppendEncoded(field, value.substr(0, head));
  std::string_view middle = value.substr(head, value.size() - head - tail);
  for (std::size_t at = FindFirstOf(middle, escaped); at != npos; at = FindFirstOf(middle, escaped)) {
    field += Formatted("%s%%%02X", middle.substr(0, at), static_cast<BYTE>(middle[at]));
    middle.remove_prefix(at + 1);
  }
  field += middle;
  AppendEncoded(field, value.substr(value.size() - tail));
  return field;
}

CString EscapedForIni(std::string_view value, std::string_view separators, bool isWholeValue) {
  const std::size_t first = value.find_first_not_of(kBlanks);
  if (first == npos) return Escaped(value, separators, value.size(), 0);
  const std::size_t tail = value.size() - value.find_last_not_of(kBlanks) - 1;
  const bool isQuoted = isWholeValue && first == 0 && tail == 0 && value.size() >= 2 && value.front() == value.back() &&
                        (value.front() == '"' || value.front() == '\'');
  return isQuoted ? Escaped(value, separators, 1, 1) : Escaped(value, separators, first, tail);
}

}  // namespace

CString EscapeField(std::string_view value, std::string_view separators) { return Escaped(value, separators, 0, 0); }

CString EscapeIniField(std::string_view value, std::string_view separators) {
  return EscapedForIni(value, separators, false);
}

CString EscapeIniKeyField(std::string_view value) {
  return EscapeIniField(value, Trimmed(value).starts_with('[') ? ";=[" : ";=");
}

CString EscapeIniValue(std::string_view value) { return EscapedForIni(value, "", true); }

CString UnescapeField(std::string_view field) {
  if (std::optional<std::string> value = Decode(field)) return std::move(*value);
  return field;
}

}  // namespace dqv
