/*
 * Converts variants to and from text, coerces them to the type of a column, and orders values of
 * mixed types. ParseValue and PrintValue are the two directions of the text form. Coerce finds the
 * storage type and calls Convert, which goes through a long double or through the printed text,
 * whichever loses nothing that matters. Parsers report failure as an empty optional, and Coerce
 * turns that into an exception. SortKey compares ranks first, then long doubles, and falls back on
 * the digits from ReadDigits when a decimal ties.
 */
#include "dqv/platform/ado/internal/values.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>

#include "dqv/platform/ado/internal/datetext.h"
#include "dqv/platform/base/internal/classiclocale.h"

namespace dqv::ado {
namespace {

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  // from_chars accepts a minus but no plus, so one plus is removed. "+-5" keeps its plus and is
  // refused.
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  T number{};
  const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be used up, so "12x" and "12 " give nothing, and neither does a number out
  // of range.
  return result.ec == std::errc() && result.ptr == text.data() + text.size() ? std::optional(number) : std::nullopt;
}

template <class T>
std::string PrintNumber(T number) {
  // Enough for the shortest form of any double and for any 64-bit integer. to_chars writes no
  // terminator, so the end comes from `ptr`.
  std::array<char, 32> buffer{};
  return {buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), number).ptr};
}

bool Fits(long number, VARTYPE type) {
  switch (type) {
    case VT_I1:
      return std::in_range<std::int8_t>(number);
    case VT_UI1:
      return std::in_range<BYTE>(number);
    case VT_I2:
      return std::in_range<short>(number);
    case VT_UI2:
      return std::in_range<WORD>(number);
    case VT_I4:
      return std::in_range<LONG>(number);
    case VT_UI4:
      return std::in_range<DWORD>(number);
    default:
      // Any other type gives false, VT_I8 included, and the callers then choose VT_I8.
      return type == VT_UI8 && number >= 0;
  }
}

std::optional<_variant_t> ParseInteger(std::string_view text, VARTYPE type) {
  // "300" for VT_UI1 does not fit and becomes a VT_I8 of 300, not an error.
  if (const auto number = ParseNumber<long>(text)) return _variant_t(*number, Fits(*number, type) ? type : VT_I8);
  // Reached when the text is no long. Numbers up to 18446744073709551615 still pass; larger ones,
  // and those below the range of a long, give nothing.
  return ParseNumber<unsigned long long>(text);
}

std::optional<_variant_t> ParseBoolean(std::string_view text) {
  if (const auto number = ParseNumber<double>(text)) return *number != 0;
  if (EqualsNoCase(text, "true")) return true;
  if (EqualsNoCase(text, "false")) return false;
  return std::nullopt;
}

/// However large or small: a decimal is never held as a double.
std::optional<_variant_t> ParseDecimal(std::string_view text) {
  // The digits serve only as a test; the text itself is passed on as it was written.
  if (!ReadDigits(text)) return std::nullopt;
  return _variant_t::FromDecimal(std::string(text));
}

int Compare(const SortKey::Digits& a, const SortKey::Digits& b) {
  if (a.sign != b.sign) return a.sign < b.sign ? -1 : 1;
  // Without leading zeros the exponent decides first: 12 is 0.12 with exponent 2 and beats 9,
  // which is 0.9 with exponent 1, although "9" sorts after "12". With equal exponents the order of
  // the strings is that of the fractions. The result is turned round for negative numbers.
  const int magnitude = a.exponent == b.exponent ? a.digits.compare(b.digits) : a.exponent < b.exponent ? -1 : 1;
  return magnitude == 0 ? 0 : (magnitude < 0 ? -a.sign : a.sign);
}

/// Rounds halves to the even neighbour.
std::optional<long> Rounded(long double number) {
  const long double rounded = std::nearbyint(number);
  // NaN fails both comparisons and gives nothing, as does a number beyond a long.
  return rounded >= INT64_MIN && rounded <= INT64_MAX ? std::optional(static_cast<long>(rounded)) : std::nullopt;
}

// The classic locale keeps the point as the decimal sign whatever the user's locale is.
long double ToLongDouble(const std::string& text) { return strtold_l(text.c_str(), nullptr, ClassicLocale()); }

std::optional<_variant_t> ParseCurrency(std::string_view text) {
  // Checks the spelling first, because strtold would also take "inf" or the front part of "12x".
  if (!ParseDecimal(text)) return std::nullopt;
  // Scaling in the text leaves a whole number, which converts without error.
  const std::string number(text);
  const bool hasExponent = number.find_first_of("eE") != std::string::npos;
  // "1.2345" is read as "1.2345e4", exactly 12345. A text with an exponent cannot take a second
  // one, so its value is multiplied instead.
  const auto scaled = Rounded(hasExponent ? ToLongDouble(number) * COleCurrency::kScale : ToLongDouble(number + "e4"));
  if (!scaled) return std::nullopt;
  return COleCurrency::FromScaled(*scaled);
}

std::optional<_variant_t> ConvertNumber(const _variant_t& value, long double number, VARTYPE type) {
  if (type == VT_R8) return static_cast<double>(number);
  if (type == VT_DATE) {
    const COleDateTime time(static_cast<double>(number));
    return time.GetStatus() == COleDateTime::valid ? std::optional<_variant_t>(time) : std::nullopt;
  }
  // These go through the printed text. The double 0.1 thus becomes the decimal 0.1 and not its
  // long binary expansion, and a VT_UI8 above the range of a long is kept, which Rounded would
  // refuse.
  if (!IsIntegerType(type) || value.Type() == VT_UI8) return ParseValue(PrintValue(value), type);
  const std::optional<long> whole = Rounded(number);
  if (!whole) return std::nullopt;
  return _variant_t(*whole, Fits(*whole, type) ? type : VT_I8);
}

std::optional<_variant_t> Convert(const _variant_t& value, VARTYPE type) {
  // Bytes convert only to text, and on the next line only text converts to bytes.
  if (value.Type() == VT_BYTES)
    return type == VT_BSTR ? std::optional<_variant_t>(CString(value.Bytes())) : std::nullopt;
  if (type == VT_BYTES) return value.Type() == VT_BSTR ? ParseValue(value.Text(), type) : std::nullopt;
  if (type == VT_BSTR) return _variant_t::FromUtf8(Utf8Text(PrintValue(value)));
  if (const std::optional<long double> number = NumberOf(value)) return ConvertNumber(value, *number, type);
  // Only values that are no number get here, and blanks around them do not count: " 12 " is 12.
  return ParseValue(Trimmed(value.Bytes()), type);
}

}  // namespace

VARTYPE StorageOf(DataTypeEnum type) {
  switch (type) {
    case adSmallInt:
    case adInteger:
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDate:
    case adBSTR:
    case adBoolean:
    case adDecimal:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
      // These ADO types have the same numbers as their variant types, which is what makes the cast
      // valid. A type whose numbers differ needs its own case.
      return static_cast<VARTYPE>(type);
    case adNumeric:
      return VT_DECIMAL;
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
      return VT_DATE;
    case adGUID:
    case adChar:
    case adWChar:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar:
      return VT_BSTR;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
      return VT_BYTES;
    default:
      return VT_EMPTY;
  }
}

std::optional<_variant_t> ParseValue(std::string_view text, VARTYPE type) {
  if (IsIntegerType(type)) return ParseInteger(text, type);
  switch (type) {
    case VT_BOOL:
      return ParseBoolean(text);
    case VT_R4:
      return ParseNumber<float>(text);
    case VT_R8:
      return ParseNumber<double>(text);
    case VT_CY:
      return ParseCurrency(text);
    case VT_DECIMAL:
      return ParseDecimal(text);
    case VT_DATE: {
      const std::optional<DATE> date = ParseDate(text);
      return date ? std::optional(_variant_t::FromDate(*date)) : std::nullopt;
    }
    case VT_BYTES:
      return _variant_t::FromBytes(std::string(text));
    default:
      // Text takes anything, so this branch never reports a failure.
      return _variant_t::FromUtf8(Utf8Text(text));
  }
}

_variant_t ParseLeniently(std::string_view text, VARTYPE type) {
  // Tries the type, then a double, then text: in an integer column "12.5" becomes the double 12.5,
  // and "abc" stays a text.
  if (std::optional<_variant_t> value = ParseValue(text, type)) return std::move(*value);
  if (const std::optional<double> number = ParseNumber<double>(text)) return *number;
  return _variant_t::FromUtf8(Utf8Text(text));
}

std::string PrintValue(const _variant_t& value) {
  switch (value.Type()) {
    case VT_BOOL:
      return value.Integer() != 0 ? "1" : "0";
    case VT_UI8:
      // Integer() is signed, and without the cast the largest value would print as -1.
      return PrintNumber(static_cast<std::uint64_t>(value.Integer()));
    case VT_R4:
      // Narrowed first, so that the float 0.1 prints as "0.1" and not as 0.10000000149011612.
      return PrintNumber(static_cast<float>(value.Real()));
    case VT_R8:
      return PrintNumber(value.Real());
    case VT_CY:
      return COleCurrency::FromScaled(value.Integer()).Format().Bytes();
    case VT_DATE:
      return PrintDate(value.Real());
    default:
      return value.IsInteger() ? PrintNumber(value.Integer()) : std::string(value.Bytes());
  }
}

_variant_t Coerce(_variant_t value, DataTypeEnum type) {
  if (value.IsEmptyOrNull()) return _variant_t::Null();
  const VARTYPE storage = StorageOf(type);
  // A type without a storage of its own, such as adVariant, takes the value as it is.
  if (storage == VT_EMPTY || storage == value.Type()) return value;
  std::optional<_variant_t> converted = Convert(value, storage);
  if (!converted) throw _com_error(adErrDataConversion, "The value cannot be converted to the required type.");
  return std::move(*converted);
}

std::optional<long double> NumberOf(const _variant_t& value) {
  switch (value.Type()) {
    case VT_UI8:
      return static_cast<std::uint64_t>(value.Integer());
    case VT_R4:
    case VT_R8:
    case VT_DATE:
      return value.Real();
    case VT_CY:
      return static_cast<long double>(value.Integer()) / COleCurrency::kScale;
    case VT_DECIMAL:
      return ToLongDouble(std::string(value.Bytes()));
    default:
      if (value.IsInteger() || value.Type() == VT_BOOL) return value.Integer();
      return std::nullopt;
  }
}

std::optional<SortKey::Digits> ReadDigits(std::string_view text) {
  SortKey::Digits number{.sign = 1};
  if (text.starts_with('-') || text.starts_with('+')) {
    number.sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
  }
  const auto isDigit = [](char character) { return character >= '0' && character <= '9'; };
  std::size_t at = 0;
  long wholeDigits = 0;
  for (; at < text.size() && isDigit(text[at]); ++at, ++wholeDigits) number.digits += text[at];
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && isDigit(text[at]); ++at) number.digits += text[at];
  }
  // "5." and ".5" pass, but a lone sign or point does not.
  if (number.digits.empty()) return std::nullopt;

  long exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    const bool isNegative = ++at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    // An exponent needs digits, so "1e" and "1e-" are refused.
    if (at == text.size()) return std::nullopt;
    // Far beyond any digits that a text can hold, so that the sums below cannot overflow.
    constexpr long kFarthest = 1L << 58;
    for (; at < text.size() && isDigit(text[at]); ++at)
      exponent = std::min(exponent * 10 + (text[at] - '0'), kFarthest);
    if (isNegative) exponent = -exponent;
  }
  if (at != text.size()) return std::nullopt;

  const std::size_t first = number.digits.find_first_not_of('0');
  // Every spelling of zero gives the same digits with sign 0, so "-0.00" equals "0".
  if (first == std::string::npos) return SortKey::Digits{};
  // "-0.0120e3" collects "00120" with one whole digit. Two leading zeros and the last one go,
  // which leaves "12" and the exponent 1 - 2 + 3 = 2: -0.12 times 100, or -12.
  number.digits.erase(number.digits.find_last_not_of('0') + 1).erase(0, first);
  number.exponent = wholeDigits - static_cast<long>(first) + exponent;
  return number;
}

// Fills only what the comparison of its rank needs. A date before day 0 is mirrored within its
// day: -1.25 gives 2 * -1 + 1.25 = -0.75, which rightly follows that day's midnight at -1.
SortKey::SortKey(const _variant_t& value) {
  if (value.IsEmptyOrNull()) return;
  if (const std::optional<long double> number = NumberOf(value)) {
    rank_ = std::isnan(*number) ? Rank::NotANumber : Rank::Number;
    // number_ stays 0, so all NaNs are equal to each other instead of unordered, which sorting
    // could not bear.
    if (rank_ == Rank::NotANumber) return;
    // Kept because the long double may round a decimal; DigitsOf reads it when two numbers tie.
    if (value.Type() == VT_DECIMAL) text_ = value.Bytes();
    // Before day 0 the time of day still counts forwards.
    number_ = value.Type() == VT_DATE && *number < 0 ? 2 * std::trunc(*number) - *number : *number;
    return;
  }
  rank_ = Rank::Text;
  text_ = value.Bytes();
  if (value.Type() != VT_BSTR) return;
  text_ = LowerCaseUtf8(std::move(text_));
  // The UTF-8 form follows, to tell apart characters that the code page lacks.
  const CString ansi = Utf8ToAnsi(Utf8View(text_));
  // The zero byte sorts below all others, so a text still comes before a longer one that begins
  // with it.
  if (ansi.Bytes() != text_) text_ = ansi.Bytes() + '\0' + text_;
}

std::partial_ordering SortKey::operator<=>(const SortKey& other) const {
  // Follows the order of the enumerators, so NaN stands between the numbers and the texts.
  if (rank_ != other.rank_) return rank_ <=> other.rank_;
  if (rank_ == Rank::Text) return text_ <=> other.text_;
  // Rounding to a long double keeps the order of any two numbers, or makes them equal.
  if (rank_ != Rank::Number || number_ != other.number_ || (text_.empty() && other.text_.empty())) {
    // Two nulls or two NaNs also end here, both with 0, and are equal.
    return number_ <=> other.number_;
  }
  // Reached only by numbers that tie as long doubles while at least one is a decimal, whose
  // rounding may hide a difference.
  return Compare(DigitsOf(), other.DigitsOf()) <=> 0;
}

SortKey::Digits SortKey::DigitsOf() const {
  if (!text_.empty()) return ReadDigits(text_).value_or(Digits{});
  // Infinity has no digits to read. Its exponent is above any that ReadDigits gives, so a huge
  // decimal that rounds to infinity still sorts below it.
  if (std::isinf(number_)) return {.sign = number_ < 0 ? -1 : 1, .exponent = LONG_MAX};
  // The shortest text that reads back as this long double holds every digit of a double and of a 64-bit integer.
  std::array<char, 64> buffer{};
  return ReadDigits({buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), number_).ptr})
      .value_or(Digits{});
}

std::string LowerCaseUtf8(std::string text) {
  for (char& byte : text) {
    // Bytes of longer UTF-8 characters are all 0x80 or above, so they pass unchanged.
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  return text;
}

}  // namespace dqv::ado
