#pragma once

// Algorithms over ANSI text. All of them step by character, because the second byte of a double-byte character can
// look like a letter or a backslash, and none of them depends on the C locale.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dqv/platform/base/types.h"

namespace dqv {

/// The first match that starts on a character at or after `from`, which must itself start one; `npos` when none.
DQV_API std::size_t FindText(std::string_view text, std::string_view wanted, std::size_t from = 0);
DQV_API std::size_t FindChar(std::string_view text, char wanted, std::size_t from = 0);
/// The first or last single-byte character that is one of `wanted`; `npos` when none.
DQV_API std::size_t FindFirstOf(std::string_view text, std::string_view wanted, std::size_t from = 0);
DQV_API std::size_t FindLastOf(std::string_view text, std::string_view wanted);

/// Cuts at every separator: n separators give n + 1 pieces, empty ones included. The pieces view `text`.
DQV_API std::vector<std::string_view> Split(std::string_view text, char separator);
/// Piece `index` of `Split`, empty when there are fewer.
DQV_API std::string_view FieldAt(std::string_view text, char separator, std::size_t index);

/// Without ASCII white space at either end.
DQV_API std::string_view Trimmed(std::string_view text);
/// The longest start of `text` that has at most `size` bytes and splits no character.
DQV_API std::string_view CutToSize(std::string_view text, std::size_t size);

/// Only ASCII letters have a case.
DQV_API std::string ToUpper(std::string_view text);
DQV_API std::string ToLower(std::string_view text);
DQV_API bool EqualsNoCase(std::string_view a, std::string_view b);

/// True for a text that is not empty and holds only the digits 0 to 9.
DQV_API bool IsDigits(std::string_view text);
/// Like `atoi` and `atof`: the leading number, 0 when there is none. An integer out of range gives the nearest `int`.
DQV_API int ToInt(std::string_view text);
DQV_API double ToDouble(std::string_view text);
/// The byte that the first two characters spell in hexadecimal.
DQV_API std::optional<char> HexByte(std::string_view text);

}  // namespace dqv
