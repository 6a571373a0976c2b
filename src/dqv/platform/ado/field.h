#pragma once

#include <memory>

#include "dqv/platform/ado/comerror.h"
#include "dqv/platform/ado/enums.h"
#include "dqv/platform/ado/variant.h"

namespace dqv::ado {

struct Column;

/// One column of a record set, and its value in whichever record is current. It keeps the record set alive, and throws
/// `_com_error` while that is closed.
class DQV_API Field {
 public:
  Field(std::shared_ptr<Recordset> recordset, long index) : recordset_(std::move(recordset)), index_(index) {}

  CString GetName() const;
  DataTypeEnum GetType() const;
  long GetAttributes() const;
  long GetDefinedSize() const;
  /// In bytes, ANSI ones for a text; 0 for null.
  long GetActualSize() const;

  _variant_t GetValue() const;
  void PutValue(_variant_t value);

  // Only for fields with `adFldLong`.

  /// The next bytes, or about as many bytes of text; null at the end. It starts again after the record set has moved or
  /// another field has been read this way.
  _variant_t GetChunk(long length);
  /// The first call of an edit replaces the value.
  void AppendChunk(const _variant_t& data);

 private:
  const Column& GetColumn() const;
  void RequireLong() const;

  std::shared_ptr<Recordset> recordset_;
  long index_;
};

/// Empty while the record set is closed.
class DQV_API Fields {
 public:
  explicit Fields(std::shared_ptr<Recordset> recordset) : recordset_(std::move(recordset)) {}

  long GetCount() const;
  FieldPtr GetItem(const ItemKey& key) const;

 private:
  std::shared_ptr<Recordset> recordset_;
};

}  // namespace dqv::ado
