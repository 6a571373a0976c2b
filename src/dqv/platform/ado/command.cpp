#include "dqv/platform/ado/command.h"

#include "dqv/platform/ado/internal/invocation.h"
#include "dqv/platform/ado/internal/require.h"
#include "dqv/platform/ado/recordset.h"

namespace dqv::ado {
namespace {

/// The variant types of numbers and of text are numbered like their data types.
DataTypeEnum NaturalTypeOf(const _variant_t& value) {
  if (value.Type() == VT_BYTES) return adVarBinary;
  if (value.Type() == VT_INT || value.Type() == VT_UINT) return adBigInt;
  return value.IsEmptyOrNull() ? adVarWChar : static_cast<DataTypeEnum>(value.Type());
}

Argument ArgumentOf(const Parameter& parameter) {
  Argument argument{.value = parameter.GetValue(),
                    .type = parameter.GetType(),
                    .direction = parameter.GetDirection(),
                    .size = parameter.GetSize(),
                    .precision = parameter.GetPrecision(),
                    .scale = parameter.GetNumericScale()};
  if (StorageOf(argument.type) == VT_EMPTY) argument.type = NaturalTypeOf(argument.value);
  argument.value = argument.IsInput() ? Coerce(std::move(argument.value), argument.type) : _variant_t::Null();
  return argument;
}

}  // namespace

void Parameter::PutType(DataTypeEnum type) {
  RequireArgument(StorageOf(type) != VT_EMPTY || type == adVariant || type == adEmpty);
  type_ = type;
}

void Parameter::PutDirection(ParameterDirectionEnum direction) {
  RequireArgument(direction >= adParamUnknown && direction <= adParamReturnValue);
  direction_ = direction;
}

void Parameter::PutSize(long size) {
  RequireArgument(size >= -1 && size <= INT32_MAX);  // -1 stands for "any length".
  size_ = size;
}

_ParameterPtr Parameters::GetItem(const ItemKey& key) const { return items_[Find(key)]; }

void Parameters::Append(const _ParameterPtr& parameter) {
  RequireArgument(parameter->GetType() != adEmpty);
  items_.push_back(parameter);
}

void Parameters::Delete(const ItemKey& key) { items_.erase(items_.begin() + static_cast<long>(Find(key))); }

std::size_t Parameters::Find(const ItemKey& key) const {
  return FindItem(items_, key, [](const _ParameterPtr& parameter) { return parameter->GetName(); });
}

Command::Command() : parameters_(std::make_shared<Parameters>()), canceller_(std::make_unique<Canceller>()) {}

Command::~Command() = default;

void Command::PutCommandType(CommandTypeEnum type) {
  RequireArgument(type == adCmdUnspecified || (type != adCmdFile && CommandTypeOf(type) == type));
  type_ = type;
}

void Command::PutCommandTimeout(long seconds) {
  RequireArgument(seconds >= 0);
  timeout_ = seconds;
}

_ParameterPtr Command::CreateParameter(const CString& name, DataTypeEnum type, ParameterDirectionEnum direction,
                                       long size, const _variant_t& value) const {
  const auto parameter = std::make_shared<Parameter>();
  parameter->PutName(name);
  parameter->PutType(type);
  parameter->PutDirection(direction);
  parameter->PutSize(size);
  parameter->PutValue(value);
  return parameter;
}

_RecordsetPtr Command::Execute(long* recordsAffected, long options) {
  if (!connection_) throw _com_error(adErrInvalidConnection, "The command has no connection.");
  // The record set keeps this for `Requery`, which so runs with the parameters' values of that moment.
  const auto query = [text = text_, type = CommandTypeOf(options, type_), parameters = parameters_](
                         Database& database, const RunOptions& runOptions) {
    std::vector<Argument> arguments;
    for (long index = 0; index < parameters->GetCount(); ++index) {
      arguments.push_back(ArgumentOf(*parameters->GetItem(index)));
    }
    Invocation invocation = Invoke(database, text, type, arguments, runOptions);
    for (long index = 0; index < parameters->GetCount(); ++index) {
      if (arguments[index].IsOutput()) parameters->GetItem(index)->PutValue(std::move(arguments[index].value));
    }
    return invocation;
  };
  return Recordset::FromQuery(connection_, query, {.timeout = timeout_, .canceller = canceller_.get()},
                              recordsAffected);
}

void Command::Cancel() { canceller_->Cancel(); }

}  // namespace dqv::ado
