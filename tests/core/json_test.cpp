/*
 * Checks reading and writing JSON in the ANSI code page and in UTF-8. The hard part is GBK, where
 * a backslash byte can belong to a character, so the tests pass such text through parsers,
 * converters and both writers and expect the same bytes back.
 */
#include "dqv/core/internal/json.h"

#include <type_traits>

#include "testing.h"

namespace dqv {
namespace {

// In GBK the second byte of 誠 is a backslash.

static_assert(!std::is_invocable_v<decltype(&ParseUtf8Json), CString>, "UTF-8 JSON is parsed only from UTF-8 text");

TEST(Json, UnicodeJsonInAnsiKeepsABackslashThatEndsACharacter) {
  // 81 5C is a character whose second byte is a backslash; what follows it must not make an escape.
  const CString text("\x81\x5Cn\x81\x5Ct");
  const std::optional<Json::Value> root = ParseAnsiJson(Utf8JsonToAnsi(AnsiToUtf8(R"({"a":")" + text + R"("})")));
  ASSERT_TRUE(root);
  EXPECT_EQ(JsonText(JsonMember(*root, "a")), text);
}

TEST(Json, EverySpellingOfAChineseTextReadsAsAnsi) {
  const auto name = [](const std::optional<Json::Value>& root) {
    return root ? JsonText(JsonMember(*root, "名"_ansi)) : "not parsed";
  };
  EXPECT_EQ(name(ParseAnsiJson(R"({"名":"誠\"})"_ansi)), "誠"_ansi);
  // The lone backslash is the second half of 誠 and must not escape the closing quote.
  EXPECT_EQ(name(ParseAnsiJson(R"({"名":"誠"})"_ansi)), "誠"_ansi);
  // The doubled backslash yields one backslash followed by plain text, which is not decoded a
  // second time.
  EXPECT_EQ(name(ParseAnsiJson(R"({"\u540d":"\u8aa0\u0022\\u540d"})")), R"(誠"\u540d)"_ansi);
  EXPECT_EQ(name(ParseUtf8Json(R"(/* c */ {"名":"誠\u8aa0"})"_utf8)), "誠誠"_ansi);
}

TEST(Json, AnyBytesSurviveBothWriters) {
  Json::Value root;
  for (const CString& text : {"誠n誠"_ansi, CString("\xE4\xB8\xAD\n\"\\u4e2d"), CString("a\0b", 3)}) {
    root["texts"].append(JsonFrom(text));
  }
  EXPECT_EQ(ParseAnsiJson(ToCompactJson(root)), root);
  EXPECT_EQ(ParseAnsiJson(ToStyledJson(root)), root);
}

TEST(Json, BadInputThrowsNothing) {
  for (const std::string& text : {""s, "[1,"s, "\xFF\0"s, std::string(100'000, '[')}) {
    EXPECT_FALSE(ParseAnsiJson(text) || ParseUtf8Json(Utf8View(text)));
  }
  // Fractions are cut and leading digits suffice, so 7.9 gives 7 and "12x" gives 12. 4294967296 is
  // 2^32, too large for an int, and falls back to the default like the empty and non-numeric
  // values.
  const Json::Value root = *ParseUtf8Json(R"([7.9, "12x", 1e30, 4294967296, "", null, [], {}])"_utf8);
  std::vector<int> numbers;
  for (const Json::Value& value : root) numbers.push_back(JsonInt(value, -1));
  EXPECT_THAT(numbers, ElementsAre(7, 12, -1, -1, -1, -1, -1, -1));
  EXPECT_EQ(JsonText(root), "");
  EXPECT_TRUE(JsonMember(root, "a").isNull());
}

}  // namespace
}  // namespace dqv
