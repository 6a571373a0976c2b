#pragma once

#include <vector>

#include "dqv/platform/ado/comerror.h"
#include "dqv/platform/base/cstring.h"

namespace dqv::ado {

/// One diagnostic record of a driver.
class Error {
 public:
  Error(CString description, CString state, long nativeError, CString source)
      : description_(std::move(description)),
        state_(std::move(state)),
        nativeError_(nativeError),
        source_(std::move(source)) {}

  CString GetDescription() const { return description_; }
  CString GetSQLState() const { return state_; }
  long GetNativeError() const { return nativeError_; }
  CString GetSource() const { return source_; }

 private:
  CString description_;
  CString state_;
  long nativeError_;
  CString source_;
};

/// The records of a connection's latest failure. They stay until the next failure or the next `Open`.
class Errors {
 public:
  long GetCount() const { return static_cast<long>(records_.size()); }
  ErrorPtr GetItem(long index) const {
    if (index < 0 || index >= GetCount()) throw _com_error(adErrItemNotFound, "There is no such error record.");
    return std::make_shared<Error>(records_[index]);
  }

  void Clear() { records_.clear(); }
  void Replace(std::vector<Error> records) { records_ = std::move(records); }

 private:
  std::vector<Error> records_;
};

}  // namespace dqv::ado
