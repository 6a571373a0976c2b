/*
 * Wraps an ADO command and its parameters, and turns failures into return values and trace lines
 * through `Guarded`. Values are written through `Write`, which settles a missing size first, and
 * read through `Read` with one converter for each type. A command needs its connection and text
 * before `Execute`, and a parameter takes part only once it has been appended. The wrappers hold
 * shared pointers, so a change made through a copy, or through the result of `operator[]`, reaches
 * the same ADO object.
 */
#include "dqv/db/adocommand.h"

#include "dqv/db/internal/converters.h"
#include "dqv/db/internal/guarded.h"

namespace dqv {

CAdoParameter::CAdoParameter() : parameter_(std::make_shared<ado::Parameter>()) {}

// These calls are not guarded, so a bad argument throws from here. The delegated constructor has
// finished by then, so the destructor still runs and frees the parameter.
CAdoParameter::CAdoParameter(DataTypeEnum type, long size, ParameterDirectionEnum direction, const CString& name)
    : CAdoParameter() {
  parameter_->PutDirection(direction);
  parameter_->PutName(name);
  parameter_->PutType(type);
  parameter_->PutSize(size);
}

BOOL CAdoParameter::SetPrecision(char precision) {
  return Guarded("SetPrecision", [&] { parameter_->PutPrecision(static_cast<BYTE>(precision)); });
}

BOOL CAdoParameter::SetNumericScale(int scale) {
  // Only the low eight bits are passed on, so a scale has to lie within 0 to 255; 258 would arrive
  // as 2.
  return Guarded("SetNumericScale", [&] { parameter_->PutNumericScale(static_cast<BYTE>(scale)); });
}

BOOL CAdoParameter::SetType(DataTypeEnum type) {
  return Guarded("SetType", [&] { parameter_->PutType(type); });
}

DataTypeEnum CAdoParameter::GetType() const {
  return Guarded("GetType", adEmpty, [&] { return parameter_->GetType(); });
}

BOOL CAdoParameter::SetSize(int size) {
  return Guarded("SetSize", [&] { parameter_->PutSize(size); });
}

int CAdoParameter::GetSize() const {
  return Guarded("GetSize", -1, [&] { return static_cast<int>(parameter_->GetSize()); });
}

BOOL CAdoParameter::SetName(const CString& name) {
  return Guarded("SetName", [&] { parameter_->PutName(name); });
}

CString CAdoParameter::GetName() const {
  return Guarded("GetName", "", [&] { return parameter_->GetName(); });
}

BOOL CAdoParameter::SetDirection(ParameterDirectionEnum direction) {
  return Guarded("SetDirection", [&] { parameter_->PutDirection(direction); });
}

ParameterDirectionEnum CAdoParameter::GetDirection() const {
  return Guarded("GetDirection", adParamUnknown, [&] { return parameter_->GetDirection(); });
}

// Only a size of 0 is replaced, so the first value settles it: after "abc" it is 3, and a longer
// text does not raise it here. Set the size beforehand when texts of different lengths will
// follow.
BOOL CAdoParameter::Write(const _variant_t& value, long defaultSize) {
  return Guarded("SetValue", [&] {
    if (parameter_->GetSize() == 0) parameter_->PutSize(defaultSize);
    parameter_->PutValue(value);
  });
}

// The type inside the variant is not looked at, so a size that is still 0 becomes 16 whatever it
// holds.
BOOL CAdoParameter::SetValue(const _variant_t& value) { return Write(value, 16); }
// The size is that of the automation boolean, not of a C++ `bool`.
BOOL CAdoParameter::SetValue(bool value) { return Write(value, sizeof VARIANT_TRUE); }
BOOL CAdoParameter::SetValue(BYTE value) { return Write(value, sizeof value); }
BOOL CAdoParameter::SetValue(short value) { return Write(value, sizeof value); }
BOOL CAdoParameter::SetValue(int value) { return Write(value, sizeof value); }
BOOL CAdoParameter::SetValue(long value) {
  // On Linux a `long` has 64 bits and a `LONG` has 32, so 5 is given the size 4 and 3000000000 the
  // size 8.
  return Write(value, std::in_range<LONG>(value) ? sizeof(LONG) : sizeof value);
}
BOOL CAdoParameter::SetValue(float value) { return Write(value, sizeof value); }
BOOL CAdoParameter::SetValue(double value) { return Write(value, sizeof value); }
BOOL CAdoParameter::SetValue(const COleDateTime& value) { return Write(value, sizeof(DATE)); }
// An empty text has the length 0, so it leaves an unset size unset and the next text can still
// settle it.
BOOL CAdoParameter::SetValue(const CString& value) { return Write(TextOrNull(value), value.GetLength()); }

// The conversion finishes before the assignment, so one that throws leaves `value` as it was.
template <class T>
BOOL CAdoParameter::Read(T& value, T (*convert)(const _variant_t&)) const {
  return Guarded("GetValue", [&] { value = convert(parameter_->GetValue()); });
}

BOOL CAdoParameter::GetValue(bool& value) const { return Read(value, VariantToBool); }
BOOL CAdoParameter::GetValue(BYTE& value) const { return Read(value, VariantToByte); }
BOOL CAdoParameter::GetValue(short& value) const { return Read(value, VariantToShort); }
BOOL CAdoParameter::GetValue(int& value) const { return Read(value, VariantToInt); }
BOOL CAdoParameter::GetValue(long& value) const { return Read(value, VariantToLong); }
BOOL CAdoParameter::GetValue(double& value) const { return Read(value, VariantToDouble); }
BOOL CAdoParameter::GetValue(CString& value) const { return Read(value, VariantToString); }
BOOL CAdoParameter::GetValue(COleDateTime& value) const { return Read(value, VariantToDateTime); }

CAdoCommand::CAdoCommand() : command_(std::make_shared<ado::Command>()) {}

// The setters are guarded, so a failure here leaves a trace line and a command that lacks that
// setting, not an exception. An empty text is not passed on; the SQL can be set later.
CAdoCommand::CAdoCommand(CAdoConnection* connection, const CString& text, CommandTypeEnum type) : CAdoCommand() {
  SetConnection(connection);
  if (!text.IsEmpty()) SetCommandText(text);
  SetCommandType(type);
}

BOOL CAdoCommand::SetConnection(CAdoConnection* connection) {
  return Guarded("SetConnection", [&] {
    // Thrown inside the guarded call so that a null pointer takes the same way as any ADO error: a
    // trace line and FALSE.
    if (connection == nullptr) throw _com_error(adErrInvalidConnection, "There is no connection.");
    // The command gets the shared ADO connection, not the wrapper. Destroying the wrapper still
    // closes that connection.
    command_->PutActiveConnection(connection->GetConnection());
  });
}

BOOL CAdoCommand::SetCommandText(const char* text) {
  return Guarded("PutCommandText", [&] { command_->PutCommandText(text); });
}

BOOL CAdoCommand::SetCommandType(CommandTypeEnum type) {
  return Guarded("PutCommandType", [&] { command_->PutCommandType(type); });
}

BOOL CAdoCommand::SetCommandTimeOut(long seconds) {
  return Guarded("SetCommandTimeOut", [&] { command_->PutCommandTimeout(seconds); });
}

long CAdoCommand::GetState() const {
  return Guarded("GetState", -1, [&] { return command_->GetState(); });
}

_RecordsetPtr CAdoCommand::Execute(long options) {
  return Guarded("Execute", nullptr, [&] { return command_->Execute(nullptr, options); });
}

BOOL CAdoCommand::Cancel() {
  return Guarded("Cancel", [&] { command_->Cancel(); });
}

_ParameterPtr CAdoCommand::CreateParameter(const char* name, DataTypeEnum type, ParameterDirectionEnum direction,
                                           long size, const _variant_t& value) {
  return Guarded("CreateParameter", nullptr,
                 [&] { return command_->CreateParameter(name, type, direction, size, value); });
}

// The order of the calls decides which marker a parameter fills: for "a = ? AND b = ?" the one for
// a goes first.
BOOL CAdoCommand::Append(const _ParameterPtr& parameter) {
  return Guarded("Append", [&] { command_->GetParameters()->Append(parameter); });
}

ParametersPtr CAdoCommand::GetParameters() const {
  return Guarded("GetParameters", nullptr, [&] { return command_->GetParameters(); });
}

_ParameterPtr CAdoCommand::FindParameter(const ItemKey& key) const {
  return Guarded("GetParamter", nullptr, [&] { return command_->GetParameters()->GetItem(key); });
}

// Null may also be the parameter's real value; only a failed lookup leaves a trace line.
_variant_t CAdoCommand::GetValue(const ItemKey& key) const {
  return Guarded("GetValue", _variant_t::Null(), [&] { return command_->GetParameters()->GetItem(key)->GetValue(); });
}

// The assignment happens only when the lookup succeeds, and then the result shares the command's
// own parameter, so setting a value on it changes what `Execute` sends. Otherwise the fresh
// parameter is returned and setting it does not affect the command.
CAdoParameter CAdoCommand::operator[](const ItemKey& key) const {
  CAdoParameter parameter;
  Guarded("operator []", [&] { parameter = command_->GetParameters()->GetItem(key); });
  return parameter;
}

}  // namespace dqv
