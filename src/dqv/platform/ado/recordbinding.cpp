/*
 * Moves values between fields and the C++ members bound to them. Store clears the member, lets
 * std::visit choose the Assign for its type, and reports the outcome as a status; Load goes the
 * other way through ValueOf. Conversions rely on Coerce, whose exceptions Store turns into a
 * status.
 */
#include "dqv/platform/ado/recordbinding.h"

#include <algorithm>
#include <cstring>

#include "dqv/platform/ado/internal/values.h"

namespace dqv {
namespace {

using ado::Coerce;

// Each takes a value that is not null, and may throw for one that cannot be converted.

template <std::integral T>
ADOFieldStatusEnum Assign(T* member, const _variant_t& value) {
  const _variant_t number = Coerce(value, adBigInt);
  // Coerce gives VT_UI8 only for numbers above the range of a long, which Integer() would show as
  // negative. Others are tested against the member's own type, so 300 is refused for an unsigned
  // char.
  if (number.Type() == VT_UI8 || !std::in_range<T>(number.Integer())) return adFldCantConvertValue;
  *member = static_cast<T>(number.Integer());
  return adFldOK;
}

template <std::floating_point T>
ADOFieldStatusEnum Assign(T* member, const _variant_t& value) {
  *member = static_cast<T>(Coerce(value, adDouble).Real());
  return adFldOK;
}

ADOFieldStatusEnum Assign(bool* member, const _variant_t& value) {
  *member = Coerce(value, adBoolean).Integer() != 0;
  return adFldOK;
}

ADOFieldStatusEnum Assign(COleDateTime* member, const _variant_t& value) {
  *member = Coerce(value, adDate).Real();
  return adFldOK;
}

ADOFieldStatusEnum Assign(COleCurrency* member, const _variant_t& value) {
  *member = COleCurrency::FromScaled(Coerce(value, adCurrency).Integer());
  return adFldOK;
}

ADOFieldStatusEnum Assign(CString* member, const _variant_t& value) {
  *member = value.Type() == VT_BYTES ? CString(value.Bytes()) : Coerce(value, adVarWChar).Text();
  return adFldOK;
}

ADOFieldStatusEnum Assign(std::span<char> member, const _variant_t& value) {
  // There is no room even for the terminator.
  if (member.empty()) return adFldTruncated;
  CString text;
  Assign(&text, value);
  // One byte is reserved for the terminator: an array of 5 keeps at most 4 bytes of "hello" and
  // reports a truncation.
  const std::string_view kept = CutToSize(text, member.size() - 1);
  *std::ranges::copy(kept, member.begin()).out = '\0';
  return kept.size() < text.Bytes().size() ? adFldTruncated : adFldOK;
}

template <class T>
void Clear(T* member) {
  *member = T();
  // Types that have a null status get it, so that a missing date or amount differs from a zero
  // one.
  if constexpr (requires { T::null; }) member->SetStatus(T::null);
}

void Clear(std::span<char> member) { std::ranges::fill(member, '\0'); }

template <class T>
_variant_t ValueOf(T* member) {
  return *member;
}

_variant_t ValueOf(std::span<char> member) {
  // Stops at the end of the array, so a full one needs no terminator.
  return CString(std::string_view(member.data(), strnlen(member.data(), member.size())));
}

}  // namespace

void BoundField::Store(const _variant_t& value) const {
  // Done first, so that a null or a failed conversion does not leave the previous record's value
  // behind.
  std::visit([](auto target) { Clear(target); }, member);
  ADOFieldStatusEnum result = adFldNull;
  try {
    if (!value.IsEmptyOrNull()) result = std::visit([&](auto target) { return Assign(target, value); }, member);
  } catch (const _com_error&) {
    result = adFldCantConvertValue;
  }
  if (status != nullptr) *status = result;
}

ItemKey BoundField::Key() const {
  return std::visit([](const auto& indexOrName) { return ItemKey(indexOrName); }, field);
}

_variant_t BoundField::Load() const {
  // The status outranks the member, whose content is then ignored.
  if (status != nullptr && *status == adFldNull) return _variant_t::Null();
  return std::visit([](auto source) { return ValueOf(source); }, member);
}

}  // namespace dqv
