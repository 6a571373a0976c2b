#pragma once

#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "dqv/platform/ado/variant.h"

namespace dqv {

enum ADOFieldStatusEnum : int { adFldOK = 0, adFldCantConvertValue = 2, adFldNull = 3, adFldTruncated = 4 };

/// Ties one member of a client's record to a field.
struct DQV_API BoundField {
  /// A `char` array holds a text with its terminator.
  using Member = std::variant<bool*, BYTE*, short*, int*, long*, float*, double*, COleDateTime*, COleCurrency*,
                              CString*, std::span<char>>;

  /// A null or unconvertible value clears the member, and the status tells which it was.
  void Store(const _variant_t& value) const;
  /// Null when the status says so.
  _variant_t Load() const;
  /// Good for as long as this object is.
  ItemKey Key() const;

  std::variant<long, CString> field;  ///< Its index or its name.
  Member member;
  ADOFieldStatusEnum* status = nullptr;
  /// False for a field that the database fills, such as a counter.
  bool isWritten = true;
};

/// The base of a client's record that follows the current record of a record set. It may be destroyed while it is
/// bound; a copy is not bound.
class CADORecordBinding {
 public:
  CADORecordBinding() = default;
  CADORecordBinding(const CADORecordBinding&) {}
  CADORecordBinding& operator=(const CADORecordBinding&) { return *this; }
  virtual ~CADORecordBinding() = default;

  /// For example `return {{"id", &id, nullptr, false}, {"plate", &plate, &plateStatus}};`.
  virtual std::vector<BoundField> GetBoundFields() = 0;

  /// Expires with the record.
  std::weak_ptr<CADORecordBinding> Watch() const { return self_; }

 private:
  std::shared_ptr<CADORecordBinding> self_{this, [](CADORecordBinding*) {}};
};

}  // namespace dqv
