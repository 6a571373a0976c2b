#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <utility>

#include "dqv/platform/base/types.h"

namespace dqv {

enum ErrorValueEnum : int {
  adErrProviderFailed = 3000,
  adErrInvalidArgument = 3001,
  adErrOpeningFile = 3002,
  adErrReadFile = 3003,
  adErrWriteFile = 3004,
  adErrNoCurrentRecord = 3021,
  adErrIllegalOperation = 3219,
  adErrFeatureNotAvailable = 3251,
  adErrItemNotFound = 3265,
  adErrObjectNotSet = 3420,
  adErrDataConversion = 3421,
  adErrObjectClosed = 3704,
  adErrObjectOpen = 3705,
  adErrProviderNotFound = 3706,
  adErrInvalidConnection = 3709,
};

/// What every data-access object throws. The message is a literal of ours, so it can be traced without a look at what
/// it holds; the driver's own words are in the connection's errors collection.
class DQV_API _com_error : public std::exception {
 public:
  _com_error(ErrorValueEnum code, const char* message) : code_(code), message_(message) {}
  /// Defined out of line, so that only this library has the class's type information.
  ~_com_error() override;

  ErrorValueEnum Error() const { return code_; }
  const char* ErrorMessage() const { return message_; }
  const char* what() const noexcept override { return message_; }

 private:
  ErrorValueEnum code_;
  const char* message_;
};

/// Shares a data-access object. Null is the failure value of many operations, so a call through it throws `_com_error`.
template <class T>
class _com_ptr_t {
 public:
  _com_ptr_t() = default;
  _com_ptr_t(std::nullptr_t) {}
  _com_ptr_t(std::shared_ptr<T> object) : object_(std::move(object)) {}
  bool operator==(const _com_ptr_t&) const = default;

  explicit operator bool() const { return object_ != nullptr; }
  T& operator*() const { return *operator->(); }
  T* operator->() const {
    if (!object_) throw _com_error(adErrObjectNotSet, "The object does not exist.");
    return object_.get();
  }

 private:
  std::shared_ptr<T> object_;
};

namespace ado {
class Command;
class Connection;
class Error;
class Errors;
class Field;
class Fields;
class Parameter;
class Parameters;
class Recordset;
}  // namespace ado

using _CommandPtr = _com_ptr_t<ado::Command>;
using _ConnectionPtr = _com_ptr_t<ado::Connection>;
using _ParameterPtr = _com_ptr_t<ado::Parameter>;
using _RecordsetPtr = _com_ptr_t<ado::Recordset>;
using ErrorPtr = _com_ptr_t<ado::Error>;
using ErrorsPtr = _com_ptr_t<ado::Errors>;
using FieldPtr = _com_ptr_t<ado::Field>;
using FieldsPtr = _com_ptr_t<ado::Fields>;
using ParametersPtr = _com_ptr_t<ado::Parameters>;

}  // namespace dqv
