#include "dqv/platform/ado/field.h"

#include "dqv/platform/ado/internal/columntypes.h"
#include "dqv/platform/ado/internal/require.h"
#include "dqv/platform/ado/internal/roweditor.h"
#include "dqv/platform/ado/recordset.h"

namespace dqv::ado {

CString Field::GetName() const { return GetColumn().name; }

DataTypeEnum Field::GetType() const { return GetColumn().type; }

long Field::GetAttributes() const { return GetColumn().attributes; }

long Field::GetDefinedSize() const { return GetColumn().size; }

long Field::GetActualSize() const {
  const _variant_t& value = recordset_->GetCollect(index_);
  if (value.IsEmptyOrNull()) return 0;
  if (value.Type() == VT_BYTES) return std::ssize(value.Bytes());
  return value.Type() == VT_BSTR ? value.Text().GetLength() : FixedSizeOf(GetType());
}

_variant_t Field::GetValue() const { return recordset_->GetCollect(index_); }

void Field::PutValue(_variant_t value) { recordset_->PutCollect(index_, std::move(value)); }

_variant_t Field::GetChunk(long length) {
  RequireLong();
  RequireArgument(length > 0);
  const _variant_t& value = recordset_->GetCollect(index_);
  const std::string_view bytes = value.Bytes();
  Recordset::ChunkPlace& place = recordset_->chunkPlace_;
  if (place.field != index_) place = {index_, 0};
  if (place.offset >= bytes.size()) return _variant_t::Null();

  std::size_t end = place.offset + std::min<std::size_t>(length, bytes.size() - place.offset);
  const bool isText = value.Type() != VT_BYTES;
  while (isText && end < bytes.size() && Utf8CharSize(bytes, end) == 0) ++end;
  std::string piece(bytes.substr(place.offset, end - place.offset));
  place.offset = end;
  return isText ? _variant_t::FromUtf8(Utf8Text(std::move(piece))) : _variant_t::FromBytes(std::move(piece));
}

void Field::AppendChunk(const _variant_t& data) {
  RequireLong();
  recordset_->Editor().AppendChunk(index_, Coerce(data, adLongVarBinary).Bytes());
}

const Column& Field::GetColumn() const {
  const Rowset& rowset = recordset_->Editor().Rows();
  return rowset.columns[rowset.ColumnAt(index_)];
}

void Field::RequireLong() const {
  if ((GetAttributes() & adFldLong) == 0) throw _com_error(adErrIllegalOperation, "The field holds no long data.");
}

long Fields::GetCount() const { return recordset_->IsOpen() ? std::ssize(recordset_->Editor().Rows().columns) : 0; }

FieldPtr Fields::GetItem(const ItemKey& key) const {
  return std::make_shared<Field>(recordset_, recordset_->Editor().Rows().ColumnAt(key));
}

}  // namespace dqv::ado
