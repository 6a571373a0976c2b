/*
 * Checks the text layer: conversion between the ANSI code page, UTF-8 and UTF-16, string
 * operations that respect double-byte characters, printf-like formatting, number parsing and the
 * escaping of fields. Most expected values are spelled out as bytes, because the code page decides
 * what they mean. That code page is shared by the whole process, so a test that changes it sets
 * 936 again at its end. Static assertions keep the two kinds of text apart at compile time.
 */
#include "dqv/platform/base/internal/text.h"

#include <climits>
#include <set>
#include <type_traits>

#include "dqv/platform/base/internal/escape.h"
#include "dqv/platform/base/path.h"
#include "dqv/platform/net/internal/http.h"
#include "dqv/platform/net/internal/url.h"
#include "testing.h"

namespace dqv {
namespace {

// Characters whose second byte is a backslash, a closing bracket and a lower-case 'a'.
const CString kEndsInBackslash = "\x81\x5C";
// The bytes are fixed; whether they form one character depends on the code page in force.
const CString kEndsInBracket = "\x81\x5D";
const CString kEndsInLetter = "\x81\x61";

TEST(CodePage, ConvertsBothWaysAndMarksWhatIsLost) {
  EXPECT_EQ(Utf8ToAnsi("a上线"_utf8), "a\xC9\xCF\xCF\xDF");
  EXPECT_EQ(AnsiToUtf8("a\xC9\xCF\xCF\xDF"), "a上线"_utf8);
  EXPECT_EQ(AnsiToUtf16("上"_ansi), u"上");
  // The bus takes two UTF-16 units but is lost as one character, so it leaves one question mark.
  EXPECT_EQ(Utf16ToAnsi(u"上🚌x"), "\xC9\xCF?x");
  // One mark for the bus and one for each of the five malformed bytes, which makes six.
  EXPECT_EQ(Utf8ToAnsi("🚌\xFF\xC0\xAF\xE4\xB8"_utf8), "??????");
  // A semicolon cannot be a second byte, so the lead byte before it is lost alone and the
  // semicolon survives.
  EXPECT_EQ(AnsiToUtf8("\xC9;\xC9"), "\uFFFD;\uFFFD"_utf8);
  // The exact conversions give nothing at all where the others would put a substitute.
  EXPECT_EQ(Utf8ToAnsiExactly("🚌"_utf8), std::nullopt);
  EXPECT_EQ(AnsiToUtf8Exactly("\xC9"), std::nullopt);
}

// Neither kind of text passes for the other: a mix-up does not compile.
static_assert(!std::is_constructible_v<Utf8Text, CString> && !std::is_constructible_v<CString, Utf8Text>);
static_assert(!std::is_constructible_v<Utf8View, CString> && !std::is_constructible_v<CString, Utf8View>);
// An implicit conversion to plain characters would let UTF-8 slip into any function that takes
// them.
static_assert(!std::is_convertible_v<Utf8Text, std::string_view> && !std::is_convertible_v<Utf8Text, const char*>);
static_assert(!std::is_assignable_v<Utf8Text&, CString> && !std::is_assignable_v<CString&, Utf8Text>);
// The functions are held to the same rule: each refuses the other kind of text as its argument.
static_assert(!std::is_invocable_v<decltype(&Utf8ToAnsi), CString>);
static_assert(!std::is_invocable_v<decltype(&AnsiToUtf8), Utf8Text>);
static_assert(!std::is_invocable_v<decltype(&FromNativePath), CString>);
static_assert(!std::is_invocable_v<decltype(&PathExists), Utf8Text>);
static_assert(!std::is_invocable_v<decltype(&PercentEncode), CString>);

TEST(CodePage, KeepsZeroBytesAndWritesUtf8ToATerminal) {
  // The length is given because the text holds a NUL: two bytes for the character, the NUL and "x"
  // make 4. In UTF-8 the character takes three bytes, so the same text has 5.
  const CString ansi("\xC9\xCF\0x", 4);
  const Utf8Text utf8 = AnsiToUtf8(ansi);
  EXPECT_EQ(utf8, Utf8Text(std::string_view("上\0x", 5)));
  EXPECT_EQ(Utf8ToAnsi(utf8), ansi);
  std::ostringstream terminal;
  terminal << utf8 << ansi;
  // Both kinds come out as UTF-8, 5 bytes each.
  EXPECT_EQ(terminal.str(), std::string("上\0x上\0x", 10));
}

/// The code that a character of the private-use area has in the code page.
unsigned PrivateUseCode(char16_t unicode) {
  // A character without a code becomes a one-byte question mark, so any size other than two means
  // none and gives 0. For U+E000 the bytes 0xAA 0xA1 give 0xAAA1.
  const std::string ansi = Utf16ToAnsi(std::u16string(1, unicode));
  return ansi.size() == 2 ? static_cast<BYTE>(ansi[0]) << 8 | static_cast<BYTE>(ansi[1]) : 0;
}

TEST(CodePage, UserDefinedCharactersHaveTheSystemsPrivateUseCodes) {
  struct Case {
    UINT codePage;
    unsigned code;
    char16_t unicode;
  };
  // The first and last code of each area, and a few between.
  const Case cases[] = {
      {936, 0xAAA1, 0xE000}, {936, 0xAFFE, 0xE233}, {936, 0xF8A1, 0xE234}, {936, 0xFEFE, 0xE4C5}, {936, 0xA140, 0xE4C6},
      {936, 0xA180, 0xE505}, {936, 0xA7A0, 0xE765}, {936, 0xA2AB, 0xE766}, {936, 0xA2E3, 0xE76C}, {936, 0xA6D9, 0xE78D},
      {936, 0xA8BC, 0xE7C7}, {936, 0xA989, 0xE7E7}, {936, 0xD7FE, 0xE814}, {936, 0xFE50, 0xE815}, {936, 0xFE80, 0xE844},
      {936, 0xFEA0, 0xE864}, {950, 0xFA40, 0xE000}, {950, 0xFAA1, 0xE03F}, {950, 0xFEFE, 0xE310}, {950, 0x8E40, 0xE311},
      {950, 0xA0FE, 0xEEB7}, {950, 0x8140, 0xEEB8}, {950, 0x8DFE, 0xF6B0}, {950, 0xC6A1, 0xF6B1}, {950, 0xC8FE, 0xF848},
      {949, 0xC9A1, 0xE000}, {949, 0xC9FE, 0xE05D}, {949, 0xFEA1, 0xE05E}, {949, 0xFEFE, 0xE0BB}, {932, 0xF040, 0xE000},
      {932, 0xF9FC, 0xE757},
  };
  // Each pair is checked in both directions, under its own code page.
  for (const auto& [codePage, code, unicode] : cases) {
    ASSERT_TRUE(SetAnsiCodePage(codePage, kLanguageChinesePrc));
    const std::string ansi = {static_cast<char>(code >> 8), static_cast<char>(code)};
    EXPECT_EQ(AnsiToUtf16(ansi), std::u16string(1, unicode)) << codePage << " " << std::hex << code;
    EXPECT_EQ(PrivateUseCode(unicode), code) << codePage << " " << std::hex << code;
  }
  // The count below and the tests that follow need code page 936 again.
  SetAnsiCodePage(936, kLanguageChinesePrc);

  // Every character of the range has a code of its own, and nothing falls between.
  std::set<unsigned> codes;
  for (char16_t unicode = 0xE000; unicode <= 0xE864; ++unicode) codes.insert(PrivateUseCode(unicode));
  // U+E000 to U+E864 are 0x865, or 2149, characters. A set of that size without 0 proves that no
  // two share a code and none lacks one.
  EXPECT_EQ(codes.size(), 2149U);
  EXPECT_FALSE(codes.contains(0));
  EXPECT_EQ(PrivateUseCode(0xE865), 0U);

  EXPECT_EQ(AnsiToUtf8("\xAA\xA1"), "\uE000"_utf8);
  EXPECT_EQ(Utf8ToAnsiExactly("\uE000"_utf8), "\xAA\xA1");
}

TEST(CodePage, CanBeChanged) {
  // UTF-8 is refused as an ANSI code page.
  EXPECT_FALSE(SetAnsiCodePage(65001, 0x409));
  ASSERT_TRUE(SetAnsiCodePage(1252, 0x409));
  EXPECT_EQ(Utf8ToAnsi("é上"_utf8), "\xE9?");
  // In a single-byte code page the second byte is a character of its own, so the same constant now
  // does contain a backslash.
  EXPECT_EQ(kEndsInBackslash.Find('\\'), 1);
  EXPECT_EQ(GetDefaultLanguage(), 0x409);
  SetAnsiCodePage(936, kLanguageChinesePrc);
}

TEST(CString, NeverMistakesHalfACharacterForAWholeOne) {
  // The characters start at bytes 0, 2, 3, 5 and 6. A search by bytes would find a backslash at 0
  // + 1 and 7, and an "a" at 4.
  CString text = kEndsInBackslash + "\\" + kEndsInLetter + "a" + kEndsInBackslash;
  EXPECT_EQ(text.Find('\\'), 2);
  EXPECT_EQ(text.ReverseFind('\\'), 2);
  EXPECT_EQ(text.Find("a"), 5);
  EXPECT_EQ(text.Replace('\\', '/'), 1);
  EXPECT_EQ(text.MakeUpper(), kEndsInBackslash + "/" + kEndsInLetter + "A" + kEndsInBackslash);
  EXPECT_FALSE(EqualsNoCase(kEndsInLetter, "\x81\x41"));
  // Four bytes would cut the third character in half, so the cut falls back to three.
  EXPECT_EQ(CutToSize("a上线"_ansi, 4), "a\xC9\xCF");
  EXPECT_EQ(Split(kEndsInBracket + "]x", ']').size(), 2U);
  // A comma cannot be a second byte, so it still separates after a stray lead byte.
  EXPECT_EQ(Split("\x81,x", ',').size(), 2U);
}

TEST(CString, ClampsPositionsAndComparesContent) {
  const CString text("ab\0d", 4);
  EXPECT_EQ(text.GetLength(), 4);
  // Positions out of range are clamped: the first two parts are empty, `Right(1)` gives "d", and
  // `Mid(-3, 1)` starts at 0 and gives "a".
  EXPECT_EQ(text.Left(-1) + text.Mid(9) + text.Right(1) + text.Mid(-3, 1), "da");
  EXPECT_NE(text, "ab");
  EXPECT_EQ(text.Find('a', 99), -1);
  // Bytes compare as unsigned; as signed ones 0xC9 would be negative and sort before "a".
  EXPECT_LT(CString("a"), "\xC9\xCF");
  const std::array<CString, 2> descending = {"b", "a"};
  EXPECT_FALSE(std::ranges::is_sorted(descending) || std::less<>()(descending[0], descending[1]));
  EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_EQ(CString(" \ta b\r\n").Trim(), "a b");
}

TEST(Format, FollowsPrintfAndSurvivesMismatches) {
  CString text = "self";
  // The text is also an argument of its own formatting, so the result must be complete before the
  // old content goes.
  text.Format("%s|%-4s|%4d|%02x|%c|%.2lf|%I64X|%%|%*d", text, "ab", 42, BYTE{0x8F}, 'z', 2.5, 1ULL << 40, 3, 7);
  EXPECT_EQ(text, "self|ab  |  42|8f|z|2.50|10000000000|%|  7");
  // The argument's type decides over the letter: `%d` prints a long in full and an unsigned value
  // without a sign.
  EXPECT_EQ(Formatted("%x %u %d %d", -1, -1, 1L << 40, 4000000000U), "ffffffff 4294967295 1099511627776 4000000000");
  // A mismatched argument is printed by its own type. `%n`, a placeholder without an argument and
  // a trailing percent sign stay as text.
  EXPECT_EQ(Formatted("%s %d %f %n %s %", 1, "two", 3), "1 two 3.000000 %n %s %");
  // 101 digits, the point and six decimals: no fixed buffer may cut it short.
  EXPECT_EQ(Formatted("%f", 1e100).GetLength(), 108);
}

TEST(Numbers, ReadTheLeadingNumber) {
  for (const auto& [text, value] : {std::pair{" 12x", 12},
                                    {"+7", 7},
                                    {"-3.9", -3},
                                    {"x", 0},
                                    {"", 0},
                                    {"+-1", 0},
                                    {"99999999999", INT_MAX},
                                    {"-99999999999", INT_MIN}}) {
    // Reading stops at the first character that does not fit, and a number out of range gives the
    // nearest limit.
    EXPECT_EQ(ToInt(text), value) << text;
  }
  EXPECT_EQ(ToDouble(" 1.5e1x"), 15);
}

TEST(Escape, RoundTripsAndLeavesPlainValuesAlone) {
  // None of these needs escaping, not even the ones with the prefix, since what follows it is no
  // escape.
  for (const CString plain : {"", "a b", "100%", "%2C", "@esc@", "@esc@50%", R"(C:\a\b)"}) {
    EXPECT_EQ(EscapeField(plain, ",;"), plain);
    EXPECT_EQ(UnescapeField(plain), plain);
  }
  EXPECT_EQ(EscapeField("a,b", ",;"), "@esc@a%2Cb");
  // The third value looks like the escaped form of "a,b". Left as it is, it would be read back as
  // that, so it must be escaped itself.
  for (const CString& value : {CString("a,b;c%41"), CString("\r\n\0", 3), CString("@esc@a%2Cb"), "门;\x81"_ansi}) {
    const CString field = EscapeField(value, ",;");
    EXPECT_EQ(field.Bytes().find_first_of(",;\r\n\0"sv), std::string::npos);
    EXPECT_EQ(UnescapeField(field), value);
  }
  // Only an opening bracket at the start could pass for a section header, so the closing one
  // stays.
  EXPECT_EQ(EscapeIniKeyField("[a]=b"), "@esc@%5Ba]%3Db");
  EXPECT_EQ(EscapeIniKeyField("a[1]"), "a[1]");
}

TEST(Escape, KeepsWhatAnIniReaderWouldDrop) {
  // Blanks at the ends and a matching pair of quotes around the value would be dropped. A lone or
  // unmatched quote is kept, and once outer blanks are escaped, quotes inside them need nothing.
  const std::pair<CString, CString> values[] = {{"a b", "a b"},
                                                {"\"a", "\"a"},
                                                {"'a\"", "'a\""},
                                                {"\"", "\""},
                                                {" a b ", "@esc@%20a b%20"},
                                                {"\t\v", "@esc@%09%0B"},
                                                {"\"a b\"", "@esc@%22a b%22"},
                                                {" 'a' ", "@esc@%20'a'%20"},
                                                {"'a=b'", "@esc@%27a=b%27"}};
  for (const auto& [value, field] : values) {
    EXPECT_EQ(EscapeIniValue(value), field) << value;
    EXPECT_EQ(UnescapeField(field), value);
  }
  // A field is only part of a value, so its quotes stay as they are.
  EXPECT_EQ(EscapeIniField("\"a\"", ";"), "\"a\"");
  EXPECT_EQ(EscapeIniField(" a;b\f", ";"), "@esc@%20a%3Bb%0C");
  EXPECT_EQ(EscapeIniKeyField(" [a] "), "@esc@%20%5Ba]%20");
}

}  // namespace
}  // namespace dqv
