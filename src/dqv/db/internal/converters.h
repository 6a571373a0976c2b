#pragma once

// From a variant to a program's type. Empty and null give zero, or a null status. So does a type that a converter does
// not take, which is also traced.

#include "dqv/platform/ado/variant.h"

namespace dqv {

inline constexpr const char* kCannotRead = "无法读取相应的字段, 数据类型不匹配";

COleDateTime VariantToDateTime(const _variant_t& value);
COleCurrency VariantToCurrency(const _variant_t& value);
bool VariantToBool(const _variant_t& value);
BYTE VariantToByte(const _variant_t& value);
/// Throws `_com_error` for an unsigned 16-bit number that a `short` cannot hold.
short VariantToShort(const _variant_t& value);
/// A real is rounded with halves going up, a decimal or an amount with halves going to the even neighbour. Throws
/// `_com_error` for a number that a `long` cannot hold.
long VariantToLong(const _variant_t& value);
/// As `VariantToLong`, but a number that an `int` cannot hold throws too, and so is never cut.
int VariantToInt(const _variant_t& value);
double VariantToDouble(const _variant_t& value);
/// Traces nothing.
CString VariantToString(const _variant_t& value);

/// The other way: an empty text is stored as null.
inline _variant_t TextOrNull(const CString& text) { return text.IsEmpty() ? _variant_t::Null() : _variant_t(text); }

}  // namespace dqv
