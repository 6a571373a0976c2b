#pragma once

// Values between their types and their text, which is UTF-8 here and ignores the locale.

#include <algorithm>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "dqv/platform/ado/comerror.h"
#include "dqv/platform/ado/enums.h"
#include "dqv/platform/ado/variant.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv::ado {

/// The variant type that holds values of `type`; `VT_EMPTY` for `adVariant`, `adEmpty` and unknown numbers.
VARTYPE StorageOf(DataTypeEnum type);

/// The value of `type` that the whole text spells. An integer that is too large for its type takes a 64-bit one, so
/// that it is the database which accepts or refuses it.
std::optional<_variant_t> ParseValue(std::string_view text, VARTYPE type);

/// For what a database or a file holds, which need not match its column: a number or a text when it is no `type`.
_variant_t ParseLeniently(std::string_view text, VARTYPE type);

/// Exact, and understood by `ParseValue` and by databases. A boolean is 1 or 0, a date "2024-03-05 07:08:09" with a
/// fraction only when it has one. Throws for a date outside the years 100 to 9999.
std::string PrintValue(const _variant_t& value);

/// Converts as an assignment to a field does: empty becomes null, and reals are rounded for integer types. Throws when
/// the value has no such form.
_variant_t Coerce(_variant_t value, DataTypeEnum type);

/// Any number, boolean or date; exact for every 64-bit integer.
DQV_API std::optional<long double> NumberOf(const _variant_t& value);

/// Orders values: null first, then numbers, then text. Text ignores ASCII case and follows the code page, which puts
/// common Chinese characters in the order of their sound.
class SortKey {
 public:
  explicit SortKey(const _variant_t& value);
  std::partial_ordering operator<=>(const SortKey& other) const;
  bool operator==(const SortKey& other) const { return std::is_eq(*this <=> other); }

  /// A number as its digits, without leading or trailing zeros: 0.`digits` times 10 to the `exponent`.
  struct Digits {
    int sign = 0;  ///< -1, 0 or 1.
    long exponent = 0;
    std::string digits{};
  };

 private:
  enum class Rank { Null, Number, NotANumber, Text };

  Digits DigitsOf() const;

  Rank rank_ = Rank::Null;
  /// Rounded, for decimals, but never across another value: two that differ here differ in the same way exactly.
  long double number_ = 0;
  std::string text_;  ///< For a decimal, its digits.
};

/// The decimal number that the whole text spells, with a sign, a point and an exponent as it likes.
std::optional<SortKey::Digits> ReadDigits(std::string_view text);

std::string LowerCaseUtf8(std::string text);

/// The position of the first of `items` that `key` picks.
template <class Items, class NameOf>
std::size_t FindItem(const Items& items, const ItemKey& key, const NameOf& nameOf) {
  auto position = static_cast<std::size_t>(key.Index());
  if (!key.IsIndex()) {
    const std::string_view name = key.Name();
    const auto isWanted = [&](const auto& item) { return EqualsNoCase(nameOf(item), name); };
    position = std::ranges::find_if(items, isWanted) - items.begin();
  }
  if (position >= items.size()) throw _com_error(adErrItemNotFound, "No item has that name or index.");
  return position;
}

}  // namespace dqv::ado
