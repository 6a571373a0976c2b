#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dqv/platform/base/types.h"
#include "dqv/platform/base/utf8text.h"

namespace dqv {

inline constexpr WORD kLanguageChinesePrc = 0x804;
inline constexpr WORD kLanguageChineseTaiwan = 0x404;

/// Chooses the ANSI code page and the default language of the process. They start as 936 (GBK) and Chinese (PRC)
/// whatever the environment says. Text that already exists is not converted, so call this first. False, and nothing
/// changes, for a code page that is unknown or neither single-byte nor double-byte.
DQV_API bool SetAnsiCodePage(UINT codePage, WORD language);
DQV_API WORD GetDefaultLanguage();

/// True when the two bytes form one character of the code page.
DQV_API bool IsDoubleByte(char lead, char trail);

/// The size, 1 or 2, of the character at `position`. A lead byte without a valid second byte stands alone, so broken
/// text never swallows a separator.
inline std::size_t CharSize(std::string_view text, std::size_t position) {
  const bool isAscii = static_cast<unsigned char>(text[position]) < 0x80;
  return !isAscii && position + 1 < text.size() && IsDoubleByte(text[position], text[position + 1]) ? 2 : 1;
}

/// What the other side cannot spell, and any broken sequence, becomes '?' in ANSI and U+FFFD in UTF-8 or UTF-16.
DQV_API CString Utf8ToAnsi(Utf8View utf8);
DQV_API Utf8Text AnsiToUtf8(std::string_view ansi);
DQV_API std::string Utf16ToAnsi(std::u16string_view utf16);
DQV_API std::u16string AnsiToUtf16(std::string_view ansi);

/// As above, but nothing unless converting the result back gives the same bytes.
DQV_API std::optional<CString> Utf8ToAnsiExactly(Utf8View utf8);
DQV_API std::optional<Utf8Text> AnsiToUtf8Exactly(std::string_view ansi);

/// The size of the well-formed UTF-8 sequence at `position`, 0 when there is none.
DQV_API std::size_t Utf8CharSize(std::string_view text, std::size_t position);
DQV_API bool IsValidUtf8(std::string_view text);

}  // namespace dqv
