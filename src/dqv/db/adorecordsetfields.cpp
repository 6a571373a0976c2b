/*
 * Describes a record set's fields and moves values between the current record and C++ variables.
 * Typed writes pass through Write, which compares types and hands a variant to the general
 * PutCollect. Reads fetch a variant and give it to a converter, through Read for types that fall
 * back to zero or null, and through ReadStrictly for those that refuse what does not fit. Binary
 * data has its own path, where LongField first checks a field that is named by key. ADO calls run
 * inside Guarded, so a failure comes back as a fallback value.
 */
#include <algorithm>

#include "dqv/db/adorecordset.h"
#include "dqv/db/internal/converters.h"
#include "dqv/db/internal/guarded.h"
#include "dqv/platform/base/file.h"
#include "dqv/platform/image/bmpfile.h"
#include "dqv/platform/ui/messagebox.h"

namespace dqv {
namespace {

constexpr const char* kUntraced = nullptr;

// Null counts as 0. The 32-bit types go through DWORD, so a VT_I4 of -1 comes out as 4294967295,
// while a negative VT_I8 is refused. An empty result tells ReadStrictly to leave the caller's
// variable alone.
std::optional<unsigned long> ToUnsignedLong(const _variant_t& value) {
  if (value.IsEmptyOrNull()) return 0;
  if (value.Type() == VT_I4 || value.Type() == VT_UI4) return static_cast<DWORD>(value.Integer());
  if (value.Type() == VT_UI8 || (value.Type() == VT_I8 && value.Integer() >= 0)) return value.Integer();
  return std::nullopt;
}

// Narrows what ToUnsignedLong accepts: 5000000000 from a 64-bit field passes there but is refused
// here instead of being cut to 32 bits.
std::optional<DWORD> ToDword(const _variant_t& value) {
  const std::optional<unsigned long> number = ToUnsignedLong(value);
  if (!number || !std::in_range<DWORD>(*number)) return std::nullopt;
  return static_cast<DWORD>(*number);
}

std::optional<float> ToFloat(const _variant_t& value) {
  // A float holds every integer exactly only up to 16777216, so VT_I4 and wider integers are left
  // out, as is VT_R8. Null is listed and becomes 0 in VariantToDouble.
  const auto kTaken = {VT_EMPTY, VT_NULL, VT_R4, VT_I1, VT_UI1, VT_I2, VT_UI2};
  if (std::ranges::count(kTaken, value.Type()) == 0) return std::nullopt;
  return static_cast<float>(VariantToDouble(value));
}

}  // namespace

FieldsPtr CAdoRecordSet::GetFields() const {
  return Guarded("GetFields", nullptr, [&] { return recordset_->GetFields(); });
}

long CAdoRecordSet::GetFieldsCount() const {
  return Guarded("GetFieldsCount", -1, [&] { return recordset_->GetFields()->GetCount(); });
}

FieldPtr CAdoRecordSet::GetField(const ItemKey& field) const {
  return Guarded({"GetField", ""}, nullptr, [&] { return recordset_->GetFields()->GetItem(field); });
}

CString CAdoRecordSet::GetFieldName(long index) const {
  return Guarded("GetFieldName", "", [&] { return recordset_->GetFields()->GetItem(index)->GetName(); });
}

long CAdoRecordSet::GetFieldAttributes(const ItemKey& field) const {
  return Guarded("GetFieldAttributes", -1, [&] { return recordset_->GetFields()->GetItem(field)->GetAttributes(); });
}

long CAdoRecordSet::GetFieldDefineSize(const ItemKey& field) const {
  return Guarded("GetDefineSize", -1, [&] { return recordset_->GetFields()->GetItem(field)->GetDefinedSize(); });
}

long CAdoRecordSet::GetFieldActualSize(const ItemKey& field) const {
  return Guarded("GetFieldActualSize", -1, [&] { return recordset_->GetFields()->GetItem(field)->GetActualSize(); });
}

DataTypeEnum CAdoRecordSet::GetFieldType(const ItemKey& field) const {
  return Guarded({"GetField", field.IsIndex() ? " 方法" : ""}, adEmpty,
                 [&] { return recordset_->GetFieldType(field); });
}

// FALSE also when the read fails, so it does not prove that there is a value.
BOOL CAdoRecordSet::IsFieldNull(const ItemKey& field) const {
  return Guarded("IsFieldNull", false, [&] { return recordset_->GetCollect(field).Type() == VT_NULL; });
}

BOOL CAdoRecordSet::PutCollect(const ItemKey& field, const _variant_t& value) {
  return Guarded("PutCollect", [&] { recordset_->PutCollect(field, value); });
}

BOOL CAdoRecordSet::Write(const ItemKey& field, const _variant_t& value, std::initializer_list<DataTypeEnum> fitting) {
  // A mismatch only warns, and PutCollect alone decides the result; an int written to an adBigInt
  // field is such a case. When the type cannot be read, GetFieldType gives adEmpty, which no
  // caller lists, so the warning appears then too.
  if (std::ranges::count(fitting, GetFieldType(field)) == 0) TraceWarning("你要存贮的字段与变量的数据类型不符");
  return PutCollect(field, value);
}

BOOL CAdoRecordSet::PutCollect(const ItemKey& field, bool value) { return Write(field, value, {adBoolean}); }
BOOL CAdoRecordSet::PutCollect(const ItemKey& field, BYTE value) { return Write(field, value, {adUnsignedTinyInt}); }
BOOL CAdoRecordSet::PutCollect(const ItemKey& field, short value) { return Write(field, value, {adSmallInt}); }
BOOL CAdoRecordSet::PutCollect(const ItemKey& field, int value) { return Write(field, value, {adInteger}); }
BOOL CAdoRecordSet::PutCollect(const ItemKey& field, long value) { return Write(field, value, {adBigInt}); }
BOOL CAdoRecordSet::PutCollect(const ItemKey& field, float value) { return Write(field, value, {adSingle}); }
BOOL CAdoRecordSet::PutCollect(const ItemKey& field, double value) { return Write(field, value, {adDouble}); }

BOOL CAdoRecordSet::PutCollect(const ItemKey& field, unsigned long value) {
  return Write(field, value, {adUnsignedBigInt});
}

BOOL CAdoRecordSet::PutCollect(const ItemKey& field, const COleDateTime& value) {
  return Write(field, value, {adDate, adDBDate, adDBTime, adDBTimeStamp});
}

BOOL CAdoRecordSet::PutCollect(const ItemKey& field, const COleCurrency& value) {
  // An invalid amount stops here, before the type check and the write, so the field keeps its
  // value.
  return value.GetStatus() != COleCurrency::invalid && Write(field, value, {adCurrency});
}

BOOL CAdoRecordSet::PutCollect(const ItemKey& field, const CString& value) {
  return Write(field, TextOrNull(value), {adVarChar, adChar, adLongVarChar, adVarWChar, adWChar, adLongVarWChar});
}

template <class T>
BOOL CAdoRecordSet::Read(const ItemKey& field, T& value, T (*convert)(const _variant_t&)) const {
  // The conversion runs inside the guard because converters throw on overflow: 3000000000 read
  // into an int ends as 0 and FALSE. A type that the converter does not take gives 0 as well, but
  // with TRUE.
  if (Guarded(kUntraced, [&] { value = convert(recordset_->GetCollect(field)); })) return TRUE;
  // An empty variant makes the converter yield its default without a warning: zero, false, or a
  // null status for times and amounts.
  value = convert({});
  return FALSE;
}

template <class T>
BOOL CAdoRecordSet::ReadStrictly(const ItemKey& field, T& value, std::optional<T> (*convert)(const _variant_t&)) const {
  // Starts as 0 and not as empty, to keep two failures apart. If the fetch throws, the 0 stays and
  // reaches the caller with FALSE. If the converter refuses the value, this becomes empty, the
  // warning is traced and value_or keeps what the caller had.
  std::optional<T> converted = 0;
  const BOOL isRead = Guarded(kUntraced, [&] { converted = convert(recordset_->GetCollect(field)); });
  if (!converted) TraceWarning(kCannotRead);
  value = converted.value_or(value);
  return isRead && converted;
}

BOOL CAdoRecordSet::GetCollect(const ItemKey& field, bool& value) const { return Read(field, value, VariantToBool); }
BOOL CAdoRecordSet::GetCollect(const ItemKey& field, BYTE& value) const { return Read(field, value, VariantToByte); }
BOOL CAdoRecordSet::GetCollect(const ItemKey& field, short& value) const { return Read(field, value, VariantToShort); }
BOOL CAdoRecordSet::GetCollect(const ItemKey& field, int& value) const { return Read(field, value, VariantToInt); }
BOOL CAdoRecordSet::GetCollect(const ItemKey& field, long& value) const { return Read(field, value, VariantToLong); }
BOOL CAdoRecordSet::GetCollect(const ItemKey& field, DWORD& value) const { return ReadStrictly(field, value, ToDword); }
BOOL CAdoRecordSet::GetCollect(const ItemKey& field, float& value) const { return ReadStrictly(field, value, ToFloat); }

BOOL CAdoRecordSet::GetCollect(const ItemKey& field, unsigned long& value) const {
  return ReadStrictly(field, value, ToUnsignedLong);
}

BOOL CAdoRecordSet::GetCollect(const ItemKey& field, double& value) const {
  return Read(field, value, VariantToDouble);
}

BOOL CAdoRecordSet::GetCollect(const ItemKey& field, COleDateTime& value) const {
  return Read(field, value, VariantToDateTime);
}

BOOL CAdoRecordSet::GetCollect(const ItemKey& field, COleCurrency& value) const {
  return Read(field, value, VariantToCurrency);
}

BOOL CAdoRecordSet::GetCollect(const ItemKey& field, CString& value) const {
  // Must come before the test for an open record set. GetFieldsCount is -1 on a failure, so on a
  // closed one any index ends here in silence, and only a name leads to the message.
  if (field.IsIndex() && (field.Index() < 0 || field.Index() >= GetFieldsCount())) return FALSE;
  if (!IsOpen()) {
    MessageBox(nullptr, "数据库可能已经断开,\r\n请重新连接、然后重试."_ansi, "提示"_ansi, MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  // The variable is assigned only after the fetch and the conversion, so a failure keeps its old
  // text.
  return !IsEOF() &&
         Guarded({"字段访问失败", nullptr}, [&] { value = VariantToString(recordset_->GetCollect(field)); });
}

FieldPtr CAdoRecordSet::LongField(const ItemKey& field) const {
  const long attributes = GetFieldAttributes(field);
  // -1 has every bit set and would pass the mask as a long field, so a failure has to be ruled out
  // first. Callers turn the null result into FALSE.
  return attributes != -1 && (attributes & adFldLong) != 0 ? GetField(field) : nullptr;
}

BOOL CAdoRecordSet::AppendChunk(const FieldPtr& field, const void* data, UINT size) {
  // Null data is accepted with a size of 0, which makes an empty range.
  if (data == nullptr && size > 0) return FALSE;
  const auto* const bytes = static_cast<const char*>(data);
  return Guarded("AppendChunk", [&] { field->AppendChunk(_variant_t::FromBytes({bytes, bytes + size})); });
}

BOOL CAdoRecordSet::AppendChunk(const ItemKey& field, const void* data, UINT size) {
  const FieldPtr longField = LongField(field);
  return longField && AppendChunk(longField, data, size);
}

BOOL CAdoRecordSet::AppendChunk(const ItemKey& field, const char* file) {
  const FieldPtr longField = LongField(field);
  // The file is read only once the field is known to be long. An empty file still counts as read
  // and appends zero bytes. One whose size does not fit a UINT is refused, since the cast below
  // would cut the size.
  const std::optional<std::string> bytes = longField ? ReadWholeFile(file) : std::nullopt;
  return bytes && std::in_range<UINT>(bytes->size()) &&
         AppendChunk(longField, bytes->data(), static_cast<UINT>(bytes->size()));
}

BOOL CAdoRecordSet::GetChunk(const FieldPtr& field, void* buffer) const {
  return Guarded("GetChunk", false, [&] {
    const _variant_t value = field->GetValue();
    // An empty value succeeds only if the field also reports a size of 0, and then needs no
    // buffer.
    if (value.Bytes().empty()) return field->GetActualSize() == 0;
    // Long text has bytes too, but not this type, so it is refused.
    if (value.Type() != VT_BYTES || buffer == nullptr) return false;
    std::ranges::copy(value.Bytes(), static_cast<char*>(buffer));
    return true;
  });
}

BOOL CAdoRecordSet::GetChunk(const ItemKey& field, void* buffer) const {
  const FieldPtr longField = LongField(field);
  return longField && GetChunk(longField, buffer);
}

BOOL CAdoRecordSet::GetChunk(const ItemKey& field, CBitmap& bitmap) const {
  // The size is -1 on a failure and 0 for an empty field; neither leaves anything to decode.
  if (!LongField(field) || GetFieldActualSize(field) <= 0) return FALSE;
  return Guarded("GetChunk", [&] {
    const Pixmap pixels = DecodeBmp(recordset_->GetCollect(field).Bytes());
    // Thrown inside the guard, so unusable data ends like a failed ADO call. Attach has to stay
    // below this test, or a failure would change the caller's bitmap.
    if (!pixels) throw _com_error(adErrDataConversion, "The field holds no whole BMP file.");
    bitmap.Attach(CreateBitmap(pixels));
  });
}

}  // namespace dqv
