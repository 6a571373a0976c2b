#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <string>
#include <utility>

#include "dqv/platform/ado/currency.h"
#include "dqv/platform/base/datetime.h"

namespace dqv {

enum VARTYPE : WORD {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_BYTES = 0x2011,  ///< An array of unsigned bytes.
};

constexpr bool IsIntegerType(VARTYPE type) {
  return type == VT_I2 || type == VT_I4 || (type >= VT_I1 && type <= VT_UINT);
}

inline constexpr short VARIANT_TRUE = -1;
inline constexpr short VARIANT_FALSE = 0;

/// A value of any type that a field or a parameter can hold. Text is kept as UTF-8, so what the code page cannot spell
/// still passes unharmed from a database to a file or back to the database.
class _variant_t {
 public:
  _variant_t() = default;
  _variant_t(const _variant_t& other) : type_(other.type_), payload_(other.payload_) {
    if (HasBytes()) payload_.bytes = new std::string(other.Bytes());
  }
  _variant_t(_variant_t&& other) noexcept
      : type_(std::exchange(other.type_, VT_EMPTY)), payload_(std::exchange(other.payload_, {})) {}
  _variant_t& operator=(_variant_t other) noexcept {
    std::swap(type_, other.type_);
    std::swap(payload_, other.payload_);
    return *this;
  }
  ~_variant_t() {
    if (HasBytes()) delete payload_.bytes;
  }

  _variant_t(bool value) : _variant_t(value ? VARIANT_TRUE : VARIANT_FALSE, VT_BOOL) {}
  _variant_t(BYTE value) : _variant_t(value, VT_UI1) {}
  _variant_t(short value) : _variant_t(value, VT_I2) {}
  _variant_t(int value) : _variant_t(value, VT_I4) {}
  _variant_t(unsigned value) : _variant_t(value, VT_UI4) {}
  /// A `long` takes the 32-bit type when it fits and the 64-bit type otherwise.
  _variant_t(long value) : _variant_t(value, std::in_range<LONG>(value) ? VT_I4 : VT_I8) {}
  _variant_t(unsigned long value) : _variant_t(static_cast<long>(value), value <= UINT32_MAX ? VT_UI4 : VT_UI8) {}
  _variant_t(long long value) : _variant_t(value, VT_I8) {}
  _variant_t(unsigned long long value) : _variant_t(static_cast<long>(value), VT_UI8) {}
  _variant_t(float value) : _variant_t(std::bit_cast<long>(double{value}), VT_R4) {}
  _variant_t(double value) : _variant_t(std::bit_cast<long>(value), VT_R8) {}
  /// A time or an amount that is not valid gives null.
  _variant_t(const COleDateTime& time)
      : _variant_t(time.GetStatus() == COleDateTime::valid ? FromDate(time.m_dt) : Null()) {}
  _variant_t(const COleCurrency& amount)
      : _variant_t(amount.GetStatus() == COleCurrency::valid ? _variant_t(amount.GetScaled(), VT_CY) : Null()) {}
  _variant_t(const CString& text) : _variant_t(VT_BSTR, AnsiToUtf8(text).str()) {}
  _variant_t(const char* text) : _variant_t(VT_BSTR, AnsiToUtf8(text != nullptr ? text : "").str()) {}
  /// Keeps other pointers from turning into booleans.
  _variant_t(const void*) = delete;
  /// An integer of exactly that type, in whose range it must lie. Empty for a type that holds text or bytes.
  _variant_t(long value, VARTYPE type) : type_(type), payload_{value} {
    if (HasBytes()) type_ = VT_EMPTY;
  }

  static _variant_t Null() { return {0, VT_NULL}; }
  static _variant_t FromDate(DATE date) { return {std::bit_cast<long>(date), VT_DATE}; }
  static _variant_t FromUtf8(Utf8Text text) { return {VT_BSTR, std::move(text).str()}; }
  static _variant_t FromBytes(std::string bytes) { return {VT_BYTES, std::move(bytes)}; }
  /// A number of any length, such as "-12.50".
  static _variant_t FromDecimal(std::string digits) { return {VT_DECIMAL, std::move(digits)}; }

  /// The same type and the same value.
  bool operator==(const _variant_t& other) const {
    return type_ == other.type_ && Integer() == other.Integer() && Bytes() == other.Bytes();
  }

  VARTYPE Type() const { return type_; }
  bool IsEmpty() const { return type_ == VT_EMPTY; }
  bool IsEmptyOrNull() const { return type_ == VT_EMPTY || type_ == VT_NULL; }
  bool IsInteger() const { return IsIntegerType(type_); }

  // What is stored, with no conversion. Each means something only for the types that it names.

  /// An integer, a boolean, or a currency amount in ten-thousandths. `VT_UI8` gives its bits.
  std::int64_t Integer() const { return HasBytes() ? 0 : payload_.bits; }
  /// A real or a date.
  double Real() const { return std::bit_cast<double>(Integer()); }
  /// A byte array, the UTF-8 of a text, or the digits of a decimal.
  std::string_view Bytes() const { return HasBytes() ? *payload_.bytes : std::string_view(); }
  CString Text() const { return Utf8ToAnsi(Utf8View(Bytes())); }

  /// Lengthens a byte array.
  void Append(std::string_view bytes) {
    if (type_ == VT_BYTES) *payload_.bytes += bytes;
  }

 private:
  /// A record set holds one variant for each of its cells, so it is kept to sixteen bytes.
  union Payload {
    std::int64_t bits;
    std::string* bytes;  ///< Owned.
  };

  _variant_t(VARTYPE type, std::string bytes) : type_(type), payload_{.bytes = new std::string(std::move(bytes))} {}
  bool HasBytes() const { return type_ == VT_BSTR || type_ == VT_DECIMAL || type_ == VT_BYTES; }

  VARTYPE type_ = VT_EMPTY;
  Payload payload_{};
};

/// Picks an item of a collection by its index, from 0, or by its name without regard to case. It only views the name,
/// so it serves as an argument and is never stored.
class ItemKey {
 public:
  ItemKey(std::integral auto index) : index_(static_cast<long>(index)) {}
  ItemKey(const char* name) : name_(name != nullptr ? name : "") {}
  ItemKey(const CString& name) : name_(name.GetString()) {}

  bool IsIndex() const { return name_ == nullptr; }
  long Index() const { return index_; }
  const char* Name() const { return name_; }

 private:
  long index_ = 0;
  const char* name_ = nullptr;
};

}  // namespace dqv
