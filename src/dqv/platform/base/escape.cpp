#include "dqv/platform/base/escape.h"

#include <optional>

#include "dqv/platform/base/text.h"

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

}  // namespace

CString EscapeField(std::string_view value, std::string_view separators) {
  if (FindFirstOf(value, separators) == npos && FindFirstOf(value, kAlwaysEscaped) == npos && !Decode(value)) {
    return value;
  }
  const std::string escaped = std::string(separators).append(kAlwaysEscaped).append("%");
  CString field = kMark;
  for (std::size_t at = FindFirstOf(value, escaped); at != npos; at = FindFirstOf(value, escaped)) {
    field += Formatted("%s%%%02X", value.substr(0, at), static_cast<BYTE>(value[at]));
    value.remove_prefix(at + 1);
  }
  return field += value;
}

CString EscapeIniKeyField(std::string_view value) {
  return EscapeField(value, Trimmed(value).starts_with('[') ? ";=[" : ";=");
}

CString UnescapeField(std::string_view field) {
  if (std::optional<std::string> value = Decode(field)) return std::move(*value);
  return field;
}

}  // namespace dqv
