/*
 * Turns a field's variant into one C++ type per function, for the readers of CAdoRecordSet. A
 * value either converts, or falls to Default, which returns zero or a null status, or is out of
 * range and makes ThrowOutOfRange throw into the reader's guard. VariantToString differs in having
 * a text for every type.
 */
#include "dqv/db/internal/converters.h"

#include <cmath>
#include <cstdlib>

#include "dqv/db/internal/guarded.h"
#include "dqv/platform/ado/internal/values.h"

namespace dqv {
namespace {

template <class T>
T Default(const _variant_t& value, T result = {}) {
  // Null is an expected value and stays quiet; only a type that the converter does not take is
  // traced.
  if (!value.IsEmptyOrNull()) TraceWarning("未处理的 _variant_t 类型值");
  // Times and amounts have a null status to set; numbers and bool keep their zero.
  if constexpr (requires { T::null; }) result.SetStatus(T::null);
  return result;
}

bool IsByte(const _variant_t& value) { return value.Type() == VT_I1 || value.Type() == VT_UI1; }

/// A byte counts as unsigned whatever its type, and a date is no number.
std::optional<long double> Number(const _variant_t& value) {
  // A VT_I1 of -1 reads as 255.
  if (IsByte(value)) return static_cast<BYTE>(value.Integer());
  return value.Type() == VT_DATE ? std::nullopt : ado::NumberOf(value);
}

[[noreturn]] void ThrowOutOfRange() {
  TraceWarning(kCannotRead);
  throw _com_error(adErrDataConversion, "The value is out of the variable's range.");
}

}  // namespace

COleDateTime VariantToDateTime(const _variant_t& value) {
  return value.Type() == VT_DATE ? COleDateTime(value.Real()) : Default<COleDateTime>(value);
}

COleCurrency VariantToCurrency(const _variant_t& value) {
  return value.Type() == VT_CY ? COleCurrency::FromScaled(value.Integer()) : Default<COleCurrency>(value);
}

bool VariantToBool(const _variant_t& value) {
  return value.Type() == VT_BOOL ? value.Integer() != 0 : Default<bool>(value);
}

BYTE VariantToByte(const _variant_t& value) {
  return IsByte(value) ? static_cast<BYTE>(value.Integer()) : Default<BYTE>(value);
}

short VariantToShort(const _variant_t& value) {
  if (IsByte(value)) return VariantToByte(value);
  // Wider integers are not narrowed: a VT_I4 of 5 gives 0 and a warning. A VT_UI2 of 40000 is
  // taken, and then throws below.
  if (value.Type() != VT_BOOL && value.Type() != VT_I2 && value.Type() != VT_UI2) return Default<short>(value);
  if (!std::in_range<short>(value.Integer())) ThrowOutOfRange();
  return static_cast<short>(value.Integer());
}

long VariantToLong(const _variant_t& value) {
  if (value.Type() == VT_I4 || value.Type() == VT_I8) return value.Integer();
  // Takes the leading digits only: "12abc" gives 12, and "abc" gives 0 without a warning.
  if (value.Type() == VT_BSTR) return std::strtol(value.Text(), nullptr, 10);
  const std::optional<long double> number = Number(value);
  if (!number) return Default<long>(value);
  const bool isReal = value.Type() == VT_R4 || value.Type() == VT_R8;
  // Reals round halves up, so 2.5 gives 3 and -2.5 gives -2. Other numbers follow the current
  // rounding mode, by default to the even neighbour, so 2.5 gives 2.
  const long double rounded = isReal ? std::floor(*number + 0.5L) : std::nearbyint(*number);
  // The negated form also catches NaN, which fails both comparisons.
  if (!(rounded >= INT64_MIN && rounded <= INT64_MAX)) ThrowOutOfRange();
  return static_cast<long>(rounded);
}

int VariantToInt(const _variant_t& value) {
  const long number = VariantToLong(value);
  // 3000000000 fits the long but throws here instead of wrapping.
  if (!std::in_range<int>(number)) ThrowOutOfRange();
  return static_cast<int>(number);
}

double VariantToDouble(const _variant_t& value) {
  if (value.Type() == VT_BSTR || value.Type() == VT_DECIMAL) return ToDouble(value.Bytes());
  const std::optional<long double> number = Number(value);
  return number ? static_cast<double>(*number) : Default<double>(value);
}

CString VariantToString(const _variant_t& value) {
  switch (value.Type()) {
    case VT_EMPTY:
    case VT_NULL:
      return {};
    case VT_BYTES:
      return "[BLOB]";
    case VT_BSTR:
      return value.Text();
    case VT_I1:
      return std::to_string(VariantToByte(value));
    case VT_UI8:
      return std::to_string(static_cast<std::uint64_t>(value.Integer()));
    case VT_VOID:
      // Pads with spaces, not zeros, to eight places.
      return Formatted("%8x", static_cast<DWORD>(value.Integer()));
    case VT_R4:
      return Formatted("%.4f", value.Real());
    case VT_R8:
    case VT_DECIMAL:
      return Formatted("%.8f", VariantToDouble(value));
    case VT_CY:
      return VariantToCurrency(value).Format();
    case VT_BOOL:
      return value.Integer() != 0 ? "TRUE" : "FALSE";
    case VT_DATE:
      return VariantToDateTime(value).Format("%Y-%m-%d %H:%M:%S");
    default:
      // An unknown type still yields a text, so the read counts as a success.
      return value.IsInteger() ? std::to_string(value.Integer()) : "UN_KNOW";
  }
}

}  // namespace dqv
