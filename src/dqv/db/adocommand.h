#pragma once

#include "dqv/db/ado.h"
#include "dqv/platform/ado/command.h"

namespace dqv {

/// One parameter of a command. Copies share it. See `CAdoConnection` for failures and threads.
class DQV_API CAdoParameter {
 public:
  CAdoParameter();
  /// The one operation that lets a `_com_error` out, for an unknown type or direction or a size below -1.
  explicit CAdoParameter(DataTypeEnum type, long size = 0, ParameterDirectionEnum direction = adParamInput,
                         const CString& name = "");
  CAdoParameter(const CAdoParameter&) = default;
  CAdoParameter& operator=(const CAdoParameter&) = default;
  virtual ~CAdoParameter() = default;

  _ParameterPtr& operator=(const _ParameterPtr& parameter) { return parameter_ = parameter; }
  _ParameterPtr GetParameter() const { return parameter_; }

  BOOL SetPrecision(char precision);
  BOOL SetNumericScale(int scale);
  BOOL SetType(DataTypeEnum type);
  DataTypeEnum GetType() const;
  BOOL SetSize(int size);
  int GetSize() const;
  BOOL SetName(const CString& name);
  CString GetName() const;
  BOOL SetDirection(ParameterDirectionEnum direction);
  ParameterDirectionEnum GetDirection() const;

  /// A size that is still 0 becomes that of the value. An empty text is written as null.
  BOOL SetValue(const _variant_t& value);
  BOOL SetValue(bool value);
  BOOL SetValue(BYTE value);
  BOOL SetValue(short value);
  BOOL SetValue(int value);
  BOOL SetValue(long value);
  BOOL SetValue(float value);
  BOOL SetValue(double value);
  BOOL SetValue(const COleDateTime& value);
  BOOL SetValue(const CString& value);
  /// Keeps a literal from being taken for a `bool`.
  BOOL SetValue(const char* value) { return SetValue(CString(value)); }

  /// A value of a type that does not convert gives zero, a trace line and TRUE. A number that is too large for the
  /// variable gives FALSE and leaves it alone.
  BOOL GetValue(bool& value) const;
  BOOL GetValue(BYTE& value) const;
  BOOL GetValue(short& value) const;
  BOOL GetValue(int& value) const;
  BOOL GetValue(long& value) const;
  BOOL GetValue(double& value) const;
  BOOL GetValue(CString& value) const;
  BOOL GetValue(COleDateTime& value) const;

 private:
  BOOL Write(const _variant_t& value, long defaultSize);
  template <class T>
  BOOL Read(T& value, T (*convert)(const _variant_t&)) const;

  _ParameterPtr parameter_;
};

/// SQL with `?` markers, or a stored procedure, and its parameters in the order of the markers. Copies share it. See
/// `CAdoConnection` for failures and threads.
class DQV_API CAdoCommand {
 public:
  CAdoCommand();
  explicit CAdoCommand(CAdoConnection* connection, const CString& text = "", CommandTypeEnum type = adCmdText);
  CAdoCommand(const CAdoCommand&) = default;
  CAdoCommand& operator=(const CAdoCommand&) = default;
  virtual ~CAdoCommand() = default;

  BOOL SetConnection(CAdoConnection* connection);
  BOOL SetCommandText(const char* text);
  BOOL SetCommandType(CommandTypeEnum type);
  /// 30 seconds unless it is set; 0 is no limit.
  BOOL SetCommandTimeOut(long seconds);
  long GetState() const;

  /// Fills the output parameters. The result is read-only, and closed when the command gives no rows.
  _RecordsetPtr Execute(long options = adOptionUnspecified);
  /// Makes an `Execute` that another thread is waiting in fail.
  BOOL Cancel();

  /// The parameter is not appended.
  _ParameterPtr CreateParameter(const char* name, DataTypeEnum type, ParameterDirectionEnum direction = adParamInput,
                                long size = 0, const _variant_t& value = {});
  BOOL Append(const _ParameterPtr& parameter);
  ParametersPtr GetParameters() const;
  _ParameterPtr GetParamter(const char* name) const { return FindParameter(name); }
  _ParameterPtr GetParameter(long index) const { return FindParameter(index); }
  /// Null when there is no such parameter.
  _variant_t GetValue(const ItemKey& key) const;
  /// When there is no such parameter, a new one that belongs to no command.
  CAdoParameter operator[](const ItemKey& key) const;

  _CommandPtr& GetCommand() { return command_; }

 protected:
  void Release() { command_ = nullptr; }

 private:
  _ParameterPtr FindParameter(const ItemKey& key) const;

  _CommandPtr command_;
};

}  // namespace dqv
