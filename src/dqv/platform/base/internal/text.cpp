/*
 * Searches, cuts, folds and parses ANSI text in which a character may take two bytes.
 * `FindFirstOf` walks forward from a known character start, and `FindLastOf`, `Split` and
 * `FieldAt` build on that walk, the latter two through `FindChar`. No state is kept between calls.
 * Returned views point into the caller's bytes, which must outlive them.
 */
#include "dqv/platform/base/internal/text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>

#include "dqv/platform/base/codepage.h"
#include "dqv/platform/base/internal/classiclocale.h"

namespace dqv {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char UpperOf(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerOf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The second byte of a pair is copied as it is, even when its value is that of a letter.
std::string Fold(std::string_view text, char (*fold)(char)) {
  std::string folded(text);
  for (std::size_t at = 0; at < text.size(); at += CharSize(text, at)) folded[at] = fold(text[at]);
  return folded;
}

}  // namespace

std::size_t FindText(std::string_view text, std::string_view wanted, std::size_t from) {
  std::size_t boundary = from;
  // `find` compares bytes, so a hit may begin inside a character. With characters starting at 2
  // and 4, a hit at 3 moves `boundary` to 4, and the search resumes there. `boundary` never moves
  // back, so the text is walked only once.
  for (std::size_t match = text.find(wanted, from); match != npos; match = text.find(wanted, boundary)) {
    while (boundary < match) boundary += CharSize(text, boundary);
    if (boundary == match) return match;
  }
  return npos;
}

std::size_t FindChar(std::string_view text, char wanted, std::size_t from) {
  // No byte below '@' is ever the second half of a character, which covers the usual separators.
  if (static_cast<unsigned char>(wanted) < '@') return text.find(wanted, from);
  return FindFirstOf(text, {&wanted, 1}, from);
}

std::size_t FindFirstOf(std::string_view text, std::string_view wanted, std::size_t from) {
  for (std::size_t at = from; at < text.size();) {
    const std::size_t size = CharSize(text, at);
    if (size == 1 && std::ranges::find(wanted, text[at]) != wanted.end()) return at;
    at += size;
  }
  return npos;
}

std::size_t FindLastOf(std::string_view text, std::string_view wanted) {
  std::size_t last = npos;
  // Searches forward, because a byte seen from the end does not tell whether it is half of a pair.
  // A hit is one byte long, so `at + 1` starts a character again.
  for (std::size_t at = FindFirstOf(text, wanted); at != npos; at = FindFirstOf(text, wanted, at + 1)) last = at;
  return last;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t end = FindChar(text, separator); end != npos; end = FindChar(text, separator)) {
    pieces.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  // The rest after the last separator is a piece too: "a,,b" gives "a", "" and "b", and an empty
  // text gives one empty piece.
  pieces.push_back(text);
  return pieces;
}

std::string_view FieldAt(std::string_view text, char separator, std::size_t index) {
  for (; index > 0; --index) {
    const std::size_t end = FindChar(text, separator);
    if (end == npos) return {};
    text.remove_prefix(end + 1);
  }
  // In the last piece `FindChar` gives `npos`, and `substr` then takes all that is left.
  return text.substr(0, FindChar(text, separator));
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  // A blank text gives an empty view at its own end, not a null one, so its `data()` still points
  // into the text.
  if (first == npos) return text.substr(text.size());
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

std::string_view CutToSize(std::string_view text, std::size_t size) {
  if (text.size() <= size) return text;
  // The text is longer than `size` here, so the loop stops before its end. Characters of 1, 2 and
  // 2 bytes cut to 4 give 3 bytes.
  std::size_t end = 0;
  while (end + CharSize(text, end) <= size) end += CharSize(text, end);
  return text.substr(0, end);
}

std::string ToUpper(std::string_view text) { return Fold(text, UpperOf); }

std::string ToLower(std::string_view text) { return Fold(text, LowerOf); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t at = 0; at < a.size(); at += CharSize(a, at)) {
    if (UpperOf(a[at]) != UpperOf(b[at])) return false;
    // Second bytes must match exactly, since two that differ like "A" and "a" belong to different
    // characters.
    if (CharSize(a, at) == 2 && a[at + 1] != b[at + 1]) return false;
  }
  return true;
}

bool IsDigits(std::string_view text) { return !text.empty() && std::ranges::all_of(text, IsDigit); }

int ToInt(std::string_view text) {
  text = Trimmed(text);
  // `from_chars` takes no plus sign. The digit is required so that "+-5" stays unreadable and
  // gives 0 instead of -5.
  if (text.size() > 1 && text[0] == '+' && IsDigit(text[1])) text.remove_prefix(1);
  int value = 0;
  // Out of range, `from_chars` leaves `value` alone, so the sign picks the limit. This error
  // implies digits, so `text[0]` exists.
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range) {
    return text[0] == '-' ? INT_MIN : INT_MAX;
  }
  return value;
}

// The copy supplies the terminating zero that `strtod_l` needs and a view may lack.
double ToDouble(std::string_view text) { return strtod_l(std::string(text).c_str(), nullptr, ClassicLocale()); }

std::optional<char> HexByte(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  unsigned char value = 0;
  // Both characters must be consumed: "4G" stops after one and is refused. Anything after the
  // second is ignored.
  if (std::from_chars(text.data(), text.data() + 2, value, 16).ptr != text.data() + 2) return std::nullopt;
  return static_cast<char>(value);
}

}  // namespace dqv
