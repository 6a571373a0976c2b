/*
 * Converts text between the active ANSI code page, UTF-8 and UTF-16. The first conversion that
 * needs a page's tables fills them from iconv, adds the user-defined characters, and keeps them
 * for the life of the process; later conversions just read them. What has no counterpart becomes
 * `?` in ANSI and U+FFFD in Unicode. The `Exactly` functions therefore convert back and compare to
 * find out whether anything was lost.
 */
#include "dqv/platform/base/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <span>

#include "dqv/platform/base/cstring.h"

namespace dqv {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// One slot for each 16-bit value, so any `char16_t` or two-byte code is a valid index.
constexpr std::size_t kTableSize = 0x10000;

/// Both directions of one code page. An ANSI character is its byte, or its lead byte times 256 plus its second byte;
/// 0 stands for "no such character". Tables make conversions lock-free and keep iconv off every hot path.
struct Tables {
  std::array<char16_t, kTableSize> toUnicode{};
  std::array<std::uint16_t, kTableSize> toAnsi{};
};

struct CodePage {
  UINT number;
  std::once_flag built{};
  std::unique_ptr<Tables> tables{};
};

// `constinit` sets these before constructors of static objects run, so those may convert text too.
constinit std::atomic<UINT> activeNumber = 936;
constinit std::atomic<WORD> activeLanguage = kLanguageChinesePrc;

bool IsLeadByte(UINT codePage, unsigned byte) {
  switch (codePage) {
    case 932:
      // The gap leaves the bytes from 0xA0 to 0xDF as characters of their own.
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
      return byte >= 0x81 && byte <= 0xFE;
    default:
      return false;
  }
}

// One range serves all the double-byte pages. It includes ASCII letters, so a byte such as 0x41
// may be the second half of a character.
bool IsTrailByte(unsigned byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

/// Codes from `first` to `last`, row by row: lead bytes from the first's to the last's, and in each row the second
/// bytes from the first's to the last's.
struct CodeBlock {
  std::uint16_t first;
  std::uint16_t last;
};

// The blocks of user-defined characters, in the order in which the system gives them the private-use area from U+E000
// on. iconv leaves most of them out, but files, recorders and user names have them. GBK's three areas are followed by
// the gaps of its standard set, one row each.
constexpr CodeBlock kGbkUserDefined[] = {
    {0xAAA1, 0xAFFE}, {0xF8A1, 0xFEFE}, {0xA140, 0xA7A0}, {0xA2AB, 0xA2B0}, {0xA2E3, 0xA2E4}, {0xA2EF, 0xA2F0},
    {0xA2FD, 0xA2FE}, {0xA4F4, 0xA4FE}, {0xA5F7, 0xA5FE}, {0xA6B9, 0xA6C0}, {0xA6D9, 0xA6DF}, {0xA6EC, 0xA6ED},
    {0xA6F3, 0xA6F3}, {0xA6F6, 0xA6FE}, {0xA7C2, 0xA7D0}, {0xA7F2, 0xA7FE}, {0xA896, 0xA8A0}, {0xA8BC, 0xA8BC},
    {0xA8BF, 0xA8BF}, {0xA8C1, 0xA8C4}, {0xA8EA, 0xA8FE}, {0xA958, 0xA958}, {0xA95B, 0xA95B}, {0xA95D, 0xA95F},
    {0xA989, 0xA995}, {0xA997, 0xA9A3}, {0xA9F0, 0xA9FE}, {0xD7FA, 0xD7FE}, {0xFE50, 0xFEA0}};
// The order decides the mapping and is not ascending. The first block has 5 rows of 63 + 94 = 157
// codes, 785 in all, so 0xFA40 is U+E000 and 0x8E40 is U+E311.
constexpr CodeBlock kBig5UserDefined[] = {
    {0xFA40, 0xFEFE}, {0x8E40, 0xA0FE}, {0x8140, 0x8DFE}, {0xC6A1, 0xC6FE}, {0xC740, 0xC8FE}};
constexpr CodeBlock kKoreanUserDefined[] = {{0xC9A1, 0xC9FE}, {0xFEA1, 0xFEFE}};

std::span<const CodeBlock> UserDefinedBlocks(UINT codePage) {
  switch (codePage) {
    case 936:
      return kGbkUserDefined;
    case 949:
      return kKoreanUserDefined;
    case 950:
      return kBig5UserDefined;
    default:
      return {};
  }
}

/// Big5 has no second bytes from 0x80 to 0xA0.
bool IsTrailByteOf(UINT codePage, unsigned byte) {
  return IsTrailByte(byte) && (codePage != 950 || byte < 0x80 || byte > 0xA0);
}

void AddUserDefined(UINT codePage, Tables& tables) {
  // Runs on across rows and blocks. In page 949 the first block has 94 codes, U+E000 to U+E05D, so
  // 0xFEA1 gets U+E05E.
  char16_t unicode = 0xE000;
  for (const auto [first, last] : UserDefinedBlocks(codePage)) {
    for (unsigned lead = first >> 8U; lead <= last >> 8U; ++lead) {
      for (unsigned trail = first & 0xFFU; trail <= (last & 0xFFU); ++trail) {
        // A skipped second byte uses up no private-use character; counting it would shift all that
        // follow.
        if (!IsTrailByteOf(codePage, trail)) continue;
        const unsigned code = lead << 8 | trail;
        tables.toUnicode[code] = unicode;
        tables.toAnsi[unicode++] = static_cast<std::uint16_t>(code);
      }
    }
  }
}

char16_t Translate(iconv_t converter, std::string bytes) {
  // Two slots, so that a code which yields two characters is noticed. Just one character below
  // 0x10000 counts; anything else gives 0.
  std::array<char32_t, 2> output{};
  char* in = bytes.data();
  char* out = reinterpret_cast<char*>(output.data());
  std::size_t inLeft = bytes.size();
  std::size_t outLeft = sizeof output;
  const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv(converter, nullptr, nullptr, &out, &outLeft);  // Some converters hold a letter back in case an accent follows.
  return converted && output[0] < kTableSize && output[1] == 0 ? static_cast<char16_t>(output[0]) : u'\0';
}

std::unique_ptr<Tables> BuildTables(UINT codePage) {
  auto tables = std::make_unique<Tables>();
  iconv_t converter = iconv_open("WCHAR_T", ("CP" + std::to_string(codePage)).c_str());
  // For a page that iconv does not know the tables stay empty, and text beyond ASCII turns into
  // replacement characters.
  if (reinterpret_cast<std::intptr_t>(converter) == -1) return tables;

  const auto add = [&](unsigned code, const std::string& bytes) {
    const char16_t unicode = Translate(converter, bytes);
    // Drops failures, which are 0, and codes that map into ASCII, since ASCII bypasses the tables
    // in both directions.
    if (unicode < 0x80) return;
    tables->toUnicode[code] = unicode;
    // Several codes may stand for one character. The code met first is kept for the way back.
    if (tables->toAnsi[unicode] == 0) tables->toAnsi[unicode] = static_cast<std::uint16_t>(code);
  };
  for (unsigned first = 0x80; first <= 0xFF; ++first) {
    if (!IsLeadByte(codePage, first)) {
      add(first, {static_cast<char>(first)});
      continue;
    }
    for (unsigned second = 0x40; second <= 0xFE; ++second) {
      if (IsTrailByte(second)) add(first << 8 | second, {static_cast<char>(first), static_cast<char>(second)});
    }
  }
  iconv_close(converter);
  // Comes after the iconv pass, so that these mappings replace whatever iconv gave for the same
  // codes.
  AddUserDefined(codePage, *tables);
  return tables;
}

CodePage* FindCodePage(UINT number) {
  // Never destroyed: other threads and static destructors convert text while the process ends.
  static auto& known = *new std::array<CodePage, 14>{
      {{936}, {950}, {932}, {949}, {874}, {1250}, {1251}, {1252}, {1253}, {1254}, {1255}, {1256}, {1257}, {1258}}};
  auto* const found = std::ranges::find(known, number, &CodePage::number);
  return found == known.end() ? nullptr : found;
}

const Tables& ActiveTables() {
  // Not null, because `activeNumber` starts with a listed page and `SetAnsiCodePage` stores no
  // other kind.
  CodePage& page = *FindCodePage(activeNumber);
  // The first caller builds while others wait. The number comes from `page`, since the active one
  // may change in the meantime.
  std::call_once(page.built, [&] { page.tables = BuildTables(page.number); });
  return *page.tables;
}

// Gathers the bits of all bytes and tests the top one once, which keeps the loop free of branches.
// An empty text counts as ASCII.
bool IsAscii(std::string_view text) {
  unsigned char bits = 0;
  for (const char byte : text) bits |= static_cast<unsigned char>(byte);
  return bits < 0x80;
}

void AppendAnsi(std::string& out, char32_t unicode, const Tables& tables) {
  if (unicode < 0x80) {
    out += static_cast<char>(unicode);
    return;
  }
  // Characters beyond 0xFFFF have no slot and become `?`.
  const unsigned code = unicode < kTableSize ? tables.toAnsi[unicode] : 0;
  // The lead byte goes first: 0xD6D0 is written as 0xD6, then 0xD0.
  if (code > 0xFF) out += static_cast<char>(code >> 8);
  out += code == 0 ? '?' : static_cast<char>(code);
}

// Expects a complete sequence, as `Utf8CharSize` accepts it. The mask strips the length marker
// from the lead byte: for three bytes it is 0xFF >> 4 = 0x0F, so E4 B8 AD gives 0x4, then 0x138,
// then 0x4E2D.
char32_t DecodeUtf8(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  char32_t unicode = sequence.size() == 1 ? lead : lead & (0xFFU >> (sequence.size() + 1));
  for (const char byte : sequence.substr(1)) unicode = unicode << 6 | (static_cast<unsigned char>(byte) & 0x3FU);
  return unicode;
}

}  // namespace

bool SetAnsiCodePage(UINT codePage, WORD language) {
  if (FindCodePage(codePage) == nullptr) return false;
  // Strings that already exist keep their bytes, which from now on are read with the new page's
  // tables.
  activeNumber = codePage;
  activeLanguage = language;
  return true;
}

WORD GetDefaultLanguage() { return activeLanguage; }

// Tests the ranges alone; the pair need not be an assigned character.
bool IsDoubleByte(char lead, char trail) {
  return IsLeadByte(activeNumber.load(std::memory_order_relaxed), static_cast<unsigned char>(lead)) &&
         IsTrailByte(static_cast<unsigned char>(trail));
}

// Gives 0 for anything malformed, so callers must choose their own step past it. `position` must
// lie inside the text.
std::size_t Utf8CharSize(std::string_view text, std::size_t position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  if (lead < 0x80) return 1;
  // Bytes from 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only begin an overlong
  // form, and those above 0xF4 lead past U+10FFFF.
  if (lead < 0xC2 || lead > 0xF4) return 0;
  const std::size_t size = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  const std::string_view sequence = text.substr(position, size);
  const auto continues = [](char byte) { return (byte & 0xC0) == 0x80; };
  // `substr` stops at the end of the text, so a sequence that is cut off shows up as too short.
  if (sequence.size() < size || !std::ranges::all_of(sequence.substr(1), continues)) return 0;

  // The smallest character that needs each size, indexed by that size. E0 80 80 decodes to 0,
  // which is below 0x800, and is refused as overlong.
  constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  const char32_t unicode = DecodeUtf8(sequence);
  const bool isSurrogate = unicode >= 0xD800 && unicode <= 0xDFFF;
  return unicode >= kSmallest[size] && unicode <= 0x10FFFF && !isSurrogate ? size : 0;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t position = 0; position < text.size();) {
    const std::size_t size = Utf8CharSize(text, position);
    if (size == 0) return false;
    position += size;
  }
  return true;
}

CString Utf8ToAnsi(Utf8View text) {
  const std::string_view utf8 = text.view();
  if (IsAscii(utf8)) return utf8;
  const Tables& tables = ActiveTables();
  std::string ansi;
  ansi.reserve(utf8.size());  // No character is longer in ANSI, so a long text is not held twice while it grows.
  for (std::size_t position = 0; position < utf8.size();) {
    const std::size_t size = Utf8CharSize(utf8, position);
    AppendAnsi(ansi, size == 0 ? U'?' : DecodeUtf8(utf8.substr(position, size)), tables);
    // A malformed byte costs one `?` and a step of one, so reading resumes at the next byte.
    // Adding 0 would loop forever.
    position += std::max<std::size_t>(size, 1);
  }
  return ansi;
}

std::string Utf16ToAnsi(std::u16string_view utf16) {
  const Tables& tables = ActiveTables();
  std::string ansi;
  for (std::size_t position = 0; position < utf16.size(); ++position) {
    AppendAnsi(ansi, utf16[position], tables);
    // A surrogate pair is one character and gives one `?`, written for its first half while the
    // second is skipped. A lone half gets its own.
    const bool startsPair = (utf16[position] & 0xFC00) == 0xD800;
    if (startsPair && position + 1 < utf16.size() && (utf16[position + 1] & 0xFC00) == 0xDC00) ++position;
  }
  return ansi;
}

std::u16string AnsiToUtf16(std::string_view ansi) {
  if (IsAscii(ansi)) return {ansi.begin(), ansi.end()};
  const Tables& tables = ActiveTables();
  std::u16string utf16;
  for (std::size_t position = 0; position < ansi.size();) {
    const std::size_t size = CharSize(ansi, position);
    unsigned code = static_cast<unsigned char>(ansi[position]);
    if (size == 2) code = code << 8 | static_cast<unsigned char>(ansi[position + 1]);
    const char32_t unicode = code < 0x80 ? code : tables.toUnicode[code];
    // A zero from the table means "no such character", but a NUL byte is a real character and
    // stays NUL.
    utf16 += static_cast<char16_t>(unicode == 0 && code != 0 ? kReplacement : unicode);
    position += size;
  }
  return utf16;
}

Utf8Text AnsiToUtf8(std::string_view ansi) {
  if (IsAscii(ansi)) return Utf8Text(ansi);
  std::string utf8;
  for (const char16_t unicode : AnsiToUtf16(ansi)) {
    if (unicode < 0x80) {
      utf8 += static_cast<char>(unicode);
      continue;
    }
    if (unicode < 0x800) {
      utf8 += static_cast<char>(0xC0 | unicode >> 6);
    } else {
      // Three bytes are enough, since the tables hold 16-bit characters. U+4E2D becomes 0xE0 |
      // 0x4, 0x80 | 0x38 and 0x80 | 0x2D, that is E4 B8 AD.
      utf8 += static_cast<char>(0xE0 | unicode >> 12);
      utf8 += static_cast<char>(0x80 | (unicode >> 6 & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (unicode & 0x3F));
  }
  return Utf8Text(std::move(utf8));
}

std::optional<CString> Utf8ToAnsiExactly(Utf8View utf8) {
  CString ansi = Utf8ToAnsi(utf8);
  // A `?` in the result may be genuine or a replacement, so only the way back can tell. ASCII is
  // the same in both forms and needs no comparison.
  if (!IsAscii(utf8.view()) && AnsiToUtf8(ansi).view() != utf8.view()) return std::nullopt;
  return ansi;
}

std::optional<Utf8Text> AnsiToUtf8Exactly(std::string_view ansi) {
  Utf8Text utf8 = AnsiToUtf8(ansi);
  // Also refuses a code that is a second spelling of a character, because it comes back as the
  // code that `BuildTables` met first.
  if (!IsAscii(ansi) && Utf8ToAnsi(utf8).Bytes() != ansi) return std::nullopt;
  return utf8;
}

std::ostream& operator<<(std::ostream& stream, const Utf8Text& text) { return stream << text.view(); }

}  // namespace dqv
