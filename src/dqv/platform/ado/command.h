#pragma once

#include <memory>
#include <vector>

#include "dqv/platform/ado/connection.h"
#include "dqv/platform/ado/variant.h"

namespace dqv::ado {

/// The value for one `?` of a command. It is converted to the parameter's type when the command runs. The size only
/// makes room for an output: no value is ever cut to it.
class DQV_API Parameter {
 public:
  CString GetName() const { return name_; }
  void PutName(const CString& name) { name_ = name; }
  DataTypeEnum GetType() const { return type_; }
  void PutType(DataTypeEnum type);
  ParameterDirectionEnum GetDirection() const { return direction_; }
  void PutDirection(ParameterDirectionEnum direction);
  long GetSize() const { return size_; }
  void PutSize(long size);
  BYTE GetPrecision() const { return precision_; }
  void PutPrecision(BYTE precision) { precision_ = precision; }
  BYTE GetNumericScale() const { return scale_; }
  void PutNumericScale(BYTE scale) { scale_ = scale; }
  _variant_t GetValue() const { return value_; }
  void PutValue(_variant_t value) { value_ = std::move(value); }

 private:
  CString name_;
  DataTypeEnum type_ = adEmpty;
  ParameterDirectionEnum direction_ = adParamInput;
  long size_ = 0;
  BYTE precision_ = 0;
  BYTE scale_ = 0;
  _variant_t value_;
};

/// In the order of the markers that they stand for. A return value comes first.
class DQV_API Parameters {
 public:
  long GetCount() const { return static_cast<long>(items_.size()); }
  _ParameterPtr GetItem(const ItemKey& key) const;
  /// The parameter must have a type.
  void Append(const _ParameterPtr& parameter);
  void Delete(const ItemKey& key);

 private:
  std::size_t Find(const ItemKey& key) const;

  std::vector<_ParameterPtr> items_;
};

/// SQL, a table's name or a procedure's name, with parameters. See `Connection` for errors and threads.
class DQV_API Command {
 public:
  Command();
  ~Command();

  void PutActiveConnection(const _ConnectionPtr& connection) { connection_ = connection; }
  void PutCommandText(const CString& text) { text_ = text; }
  void PutCommandType(CommandTypeEnum type);
  void PutCommandTimeout(long seconds);
  /// A command is busy only inside `Execute`.
  long GetState() const { return adStateClosed; }

  ParametersPtr GetParameters() const { return parameters_; }
  /// The parameter is not appended.
  _ParameterPtr CreateParameter(const CString& name, DataTypeEnum type, ParameterDirectionEnum direction, long size,
                                const _variant_t& value) const;

  /// Fills the output parameters. The result is read-only, and closed when the command gives no rows.
  _RecordsetPtr Execute(long* recordsAffected, long options);
  /// Makes an `Execute` that is under way fail.
  void Cancel();

 private:
  ParametersPtr parameters_;
  std::unique_ptr<Canceller> canceller_;
  _ConnectionPtr connection_;
  CString text_;
  CommandTypeEnum type_ = adCmdUnknown;
  long timeout_ = kDefaultCommandTimeout;
};

}  // namespace dqv::ado
