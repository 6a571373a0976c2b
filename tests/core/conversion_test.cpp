/*
 * Checks the static helpers that split and create text, read and write files, convert code pages,
 * values and units, track a range, and encrypt. The tests share no fixture, but time formats, unit
 * targets and the ANSI code page belong to the whole process. A test that changes the formats or
 * the code page therefore puts them back at its end, and the unit tests set the targets they rely
 * on.
 */
#include <cmath>

#include "dqv/core/fchangecode.h"
#include "dqv/core/fchangetype.h"
#include "dqv/core/fdatarange.h"
#include "dqv/core/fencryption.h"
#include "dqv/core/fstring.h"
#include "dqv/core/funitchange.h"
#include "dqv/platform/base/file.h"
#include "testing.h"

namespace dqv {
namespace {

TEST(String, SplitsInItsTwoWays) {
  // An empty piece between separators is kept, while a separator at the end adds none. The array
  // is reused, so the last case also shows that old pieces are cleared.
  const std::pair<const char*, CStringArray> cases[] = {
      {"a;b;", {"a", "b"}}, {"a;;b", {"a", "", "b"}}, {"c", {"c"}}, {"", {}}};
  CStringArray pieces;
  for (const auto& [text, expected] : cases) {
    CFString::GetStringSession(text, pieces, ';');
    EXPECT_EQ(pieces, expected);
  }
  CFString::Fenge(",a,, b,", &pieces);
  EXPECT_THAT(pieces, ElementsAre("a", " b"));
  std::vector<int> numbers = {9};
  // Here empty pieces are skipped, but a piece that is no number counts as 0.
  CFString::Fenge("1,x,,3", &numbers);
  EXPECT_THAT(numbers, ElementsAre(1, 0, 3));
}

TEST(String, IdsDoNotRepeatWithTheCLibrarysSeed) {
  std::srand(1);
  const CString first = CFString::CreateGuid(16);
  // With the same seed, an id drawn from rand alone would come out the same again.
  std::srand(1);
  EXPECT_NE(CFString::CreateGuid(16), first);
  EXPECT_THAT(first.Bytes(), testing::MatchesRegex("[A-Za-z0-9]{16}"));
  EXPECT_EQ(CFString::CreateGuid(-1), "");
}

TEST(String, FilesKeepTheirBytesAndFailByException) {
  const test::ScratchFolder scratch;
  CString text = "unchanged";
  CFString::ReadFile(scratch.Path("f"), text);
  EXPECT_EQ(text, "unchanged");
  // The sv literal carries the zero byte along; text mode could change the line end.
  CFString::WriteFile(scratch.Path("f"), "a\0\r\n"sv);
  CFString::ReadFile(scratch.Path("f"), text);
  EXPECT_EQ(text.Bytes(), "a\0\r\n"sv);
  EXPECT_THROW(CFString::ReadFile(scratch.Path(), text), CFileException);
  EXPECT_THROW(CFString::WriteFile(scratch.Path("missing/f"), text), CFileException);
}

TEST(ChangeCode, ConvertsIntoBuffers) {
  // Exactly large enough: two characters of two bytes in GBK, or of three in UTF-8, and the
  // terminator.
  char ansi[5];
  char utf8[7];
  EXPECT_TRUE(CFChangeCode::UTF8_TO_ANSI("上线", ansi) && CFChangeCode::ANSI_TO_UTF8(ansi, utf8));
  EXPECT_STREQ(ansi, "\xC9\xCF\xCF\xDF");
  EXPECT_STREQ(utf8, "上线");
  EXPECT_FALSE(CFChangeCode::UTF8_TO_ANSI(nullptr, ansi));
}

TEST(ChangeType, ValuesAsTextAndBack) {
  using T = CFChangeType;
  EXPECT_EQ(T::FAllChangeType(-1.9, 0), "-1");
  // Cut toward zero, and without a minus sign left over.
  EXPECT_EQ(T::FAllChangeType(-0.5, 0), "0");
  EXPECT_EQ(T::FAllChangeType(1.5, -1), "1.500000");
  // The double nearest to 2.675 lies slightly below it, so it rounds down.
  EXPECT_EQ(T::FAllChangeType(2.675, 2), "2.67");
  // Written as left, top, width and height: 11 - 1 = 10 and 22 - 2 = 20.
  EXPECT_EQ(T::FAllChangeType(CRect(1, 2, 11, 22)), "1,2,10,20");
  EXPECT_EQ(T::FAllChangeType(CTime(2024, 7, 1, 2, 3, 4)), "2024-07-01 02:03:04");
  EXPECT_EQ(T::FAllChangeType_16sTo10i("0xfF!"), 255);
  EXPECT_EQ(T::FAllChangeType_16sTo10i("zz"), 0);
  // Red is the lowest byte, 128 is 0x80 in the green one, and the missing blue counts as 0.
  EXPECT_EQ(T::FAllChangeType_StringToColor("255,128"), 0x0080FFU);
}

TEST(ChangeType, TimesFollowTheFormatsOfTheProcess) {
  using T = CFChangeType;
  const COleDateTime time(2024, 1, 31, 7, 5, 9);
  const auto all = [&] {
    return Formatted("%s|%s|%s|%s", T::FAllChangeType(time), T::FAllChangeTypeDay(time), T::FAllChangeTypeTime(time),
                     T::FAllChangeTypeMonth(time));
  };
  EXPECT_EQ(all(), "2024-01-31 07:05:09|2024-01-31|07:05:09|2024-01");
  T::SetTimeFormat("%Y年"_ansi, "%d", "%H", "%m");
  EXPECT_EQ(all(), "2024年|31|07|01"_ansi);
  // Restores the formats that the first expectation found.
  T::SetTimeFormat("%Y-%m-%d %H:%M:%S", "%Y-%m-%d", "%H:%M:%S", "%Y-%m");
}

TEST(DataRange, TracksExtremesWithAMargin) {
  CFDataRange range;
  range.SetFlag(5);
  EXPECT_EQ(range.GetDataRangeMin(), -5);
  // NaN comes first, so it must not become the starting extreme. The values span 1 to 9, and the
  // margin of 5 widens that to -4 and 14.
  for (const double value : {std::nan(""), 3.0, 9.0, 1.0}) range.AddData(value);
  double minimum = 0;
  double maximum = 0;
  range.GetDataRange(minimum, maximum);
  EXPECT_EQ(std::pair(minimum, maximum), std::pair(-4.0, 14.0));
  range.Clear();
  // Clear drops the margin along with the values.
  EXPECT_EQ(range.GetDataRangeMax(), 0);
}

TEST(Units, ConvertWithTheirOwnFactors) {
  using U = CFUnitChange;
  EXPECT_DOUBLE_EQ(U::ChangeDataTempDouble(100, 0, 1), 212);
  EXPECT_DOUBLE_EQ(U::ChangeDataTempDouble(212, 1, 0), 100);
  EXPECT_DOUBLE_EQ(U::ChangeDataSpeedDouble(62, 1, 0), 99.758);
  // The factors are no exact inverses: a mile to kilometres and back gives 1.609344 * 0.621, about
  // 0.9994. Equal codes return the value even when unknown, as with 3; otherwise an unknown code
  // gives 0.
  const std::tuple<int, int, double> lengths[] = {{0, 1, 0.001},    {0, 2, 0.000621}, {1, 0, 1000}, {1, 2, 0.621},
                                                  {2, 0, 1609.344}, {2, 1, 1.609344}, {3, 3, 1},    {3, 0, 0}};
  for (const auto& [from, to, result] : lengths) EXPECT_DOUBLE_EQ(U::ChangeDataLengthDouble(1, from, to), result);
}

TEST(Units, LabelWithTheTargetUnit) {
  using U = CFUnitChange;
  U::SetUnitTarget(EUnitSpeed_Mph);
  // With -1 for the last two arguments the value is converted to the target; with 0 for both it
  // stays 100. The label is that of the target either way.
  EXPECT_EQ(U::ChangeDataSpeed(100, 1, -1, -1), "62.2 MPH");
  EXPECT_EQ(U::ChangeDataSpeed(100, 0, 0, 0), "100 MPH");
  U::SetUnitTarget(EUnitSpeed_Default);
  U::SetUnitTarget(EUnitLength_Default);
  EXPECT_EQ(U::GetUnitSpeed() + U::ChangeDataLength(1500, 1, -1, -1), "KM/H1.5 Km");
  EXPECT_EQ(U::GetUnitTemp(), "°C"_ansi);
  EXPECT_EQ(U::GetUnitName(static_cast<EUnitTemp>(7)), "");

  // The degree sign has other bytes in code page 1252 than in 936, so the name must follow the
  // page now in force.
  SetAnsiCodePage(1252, 0x409);
  EXPECT_EQ(CFUnitTemp().GetUnitName(EUnitTemp_Fahrenheit), "°F"_ansi);
  SetAnsiCodePage(936, kLanguageChinesePrc);
}

TEST(Cipher, ReadsAFormWorkedOutByHand) {
  // Salt "   3" and text "hi!" under the key "AB".
  CString text = ">";
  EXPECT_TRUE(CFEncryption::DecryptData(CFEncryption::NumdataToCryptdata("616203617110"
                                                                         "2a2802"
                                                                         "63"),
                                        "AB", text));
  EXPECT_EQ(text, ">hi!");
}

TEST(Cipher, RoundTripsAndNoticesDamage) {
  for (const CString& text : {CString(), CString("odd"), CString("\0\xFF\x80z", 4)}) {
    CString form;
    ASSERT_TRUE(CFEncryption::EncryptData(text, "key", form));
    // Four bytes of salt precede the text, each pair of bytes takes three, and an odd last byte
    // takes one: for "odd", 3 * (7 / 2) + 1 = 10.
    EXPECT_EQ(form.GetLength(), 3 * ((text.GetLength() + 4) / 2) + text.GetLength() % 2);
    EXPECT_EQ(CFEncryption::NumdataToCryptdata(CFEncryption::CryptdataToNumdata(form)), form);

    CString back;
    // Covers whole groups of three only; an odd last byte is not tried.
    for (int at = 0; at < form.GetLength() / 3 * 3; ++at) {
      const CString damaged = form.Left(at) + static_cast<char>(form.GetAt(at) ^ 1) + form.Mid(at + 1);
      EXPECT_FALSE(CFEncryption::DecryptData(damaged, "key", back));
    }
    EXPECT_FALSE(CFEncryption::DecryptData(form.Left(5), "key", back) || CFEncryption::DecryptData(form, "", back));
    EXPECT_TRUE(CFEncryption::DecryptData(form, "key", back));
    // DecryptData appends to its output, so equality also shows that the failed calls above added
    // nothing.
    EXPECT_EQ(back, text);
  }
  EXPECT_EQ(CFEncryption::NumdataToCryptdata("41g1") + CFEncryption::NumdataToCryptdata("414"), "");
}

}  // namespace
}  // namespace dqv
