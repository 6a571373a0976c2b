/*
 * Turns byte strings in the code page into XML names and values, and back. Each direction first
 * scans for anything that needs work and returns the input if nothing does; otherwise it rebuilds
 * the text in the caller's buffer. Writing escapes any underscore that could be read as the start
 * of an escape, which is what lets FromXml take escapes at face value.
 */
#include "xmltext.h"

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

constexpr std::size_t kEscapeSize = 5;

bool IsPrintable(char c) { return c >= ' ' && c <= '~'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool FitsName(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

/// Where the first character that may need work is; the terminating zero when there is none.
template <bool (*fits)(char)>
const char* SkipPlain(const char* text) {
  while (fits(*text) && (text[0] != '_' || text[1] != 'x')) ++text;
  return text;
}

// Two hex digits are enough, without the closing underscore, so writing errs towards escaping:
// "_x41_" becomes "_x5F_x41_".
bool LooksLikeEscape(std::string_view text) { return text.starts_with("_x") && HexByte(text.substr(2)); }

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (const char byte : bytes) out += Formatted("_x%02X_", static_cast<BYTE>(byte)).Bytes();
}

}  // namespace

const char* ToXmlValue(std::string_view text, std::string& buffer) {
  // A zero byte inside the text stops the scan early, so it does not pass as plain.
  if (SkipPlain<IsPrintable>(text.data()) == text.data() + text.size()) return text.data();
  buffer.clear();
  for (std::string_view rest = text; !rest.empty();) {
    const std::string_view character = rest.substr(0, CharSize(rest, 0));
    const bool isControl = static_cast<BYTE>(rest[0]) < 0x80 && !IsPrintable(rest[0]);
    if (const auto utf8 = isControl || LooksLikeEscape(rest) ? std::nullopt : AnsiToUtf8Exactly(character)) {
      buffer += utf8->view();
    } else {
      AppendEscaped(buffer, character);
    }
    rest.remove_prefix(character.size());
  }
  return buffer.c_str();
}

const char* ToXmlName(const char* text, std::string& buffer) {
  if (IsLetter(*text) && *SkipPlain<FitsName>(text) == '\0') return text;
  // XML has no empty names. This one reads back as a single zero byte, which is empty as a C
  // string.
  if (*text == '\0') return "_x00_";
  buffer.clear();
  for (std::string_view rest = text; !rest.empty(); rest.remove_prefix(1)) {
    if ((buffer.empty() ? IsLetter(rest[0]) : FitsName(rest[0])) && !LooksLikeEscape(rest)) {
      buffer += rest[0];
    } else {
      // A digit may not come first: "7a" becomes "_x37_a".
      AppendEscaped(buffer, rest.substr(0, 1));
    }
  }
  return buffer.c_str();
}

std::string_view FromXml(const char* text, std::string& buffer) {
  if (const char* end = SkipPlain<IsPrintable>(text); *end == '\0') return {text, end};
  // Text that is no UTF-8 was saved by an editor in the code page, and needs no converting.
  const bool isUtf8 = IsValidUtf8(text);
  buffer.clear();
  for (std::string_view rest = text; !rest.empty();) {
    if (LooksLikeEscape(rest) && rest.size() >= kEscapeSize && rest[kEscapeSize - 1] == '_') {
      buffer += *HexByte(rest.substr(2));
      rest.remove_prefix(kEscapeSize);
      continue;
    }
    // The search starts at 1 so that a run holds at least one byte and the loop moves on, even at
    // an underscore that starts no escape.
    const std::string_view run = rest.substr(0, rest.find('_', 1));
    buffer += isUtf8 ? Utf8ToAnsi(Utf8View(run)).Bytes() : std::string(run);
    rest.remove_prefix(run.size());
  }
  return buffer;
}

}  // namespace dqv
