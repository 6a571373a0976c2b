#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dqv/platform/ado/internal/argument.h"
#include "dqv/platform/ado/internal/odbc.h"
#include "dqv/platform/ado/internal/rowset.h"

namespace dqv::ado {

struct Result {
  std::shared_ptr<Rowset> rowset;  ///< Null when the statement gives no rows.
  long affected = 0;
};

/// One ODBC statement. Failures throw `DriverError`, and leave it ready to run again.
class Statement {
 public:
  Statement(const OdbcHandle& connection, Dialect dialect) : handle_(SQL_HANDLE_STMT, &connection), dialect_(dialect) {}

  const OdbcHandle& Handle() const { return handle_; }

  void SetTimeout(long seconds);
  void Prepare(const CString& sql);
  /// Runs `sql`, or what was prepared if it is empty, and reads up to `maxRows` rows (0 is all) of the first result
  /// that has any columns.
  Result Execute(const CString& sql, std::span<Argument> arguments, long maxRows);
  /// Reads the result of a catalogue function that was called on `Handle()`.
  std::shared_ptr<Rowset> ReadRows(long maxRows = 0);

 private:
  struct Binding {
    std::string bytes;
    SQLLEN length = 0;
  };

  void Bind(std::span<const Argument> arguments);
  void BindOne(SQLUSMALLINT number, const Argument& argument, Binding& binding);
  void ReadOutputs(std::span<Argument> arguments) const;
  Column Describe(SQLUSMALLINT number) const;
  CString TextAttribute(SQLUSMALLINT number, SQLUSMALLINT attribute) const;
  _variant_t ReadValue(SQLUSMALLINT number, VARTYPE type);
  std::optional<std::string_view> ReadBytes(SQLUSMALLINT number, bool isBinary);

  OdbcHandle handle_;
  Dialect dialect_;
  long timeout_ = 0;
  std::vector<Binding> bindings_;
  std::string buffer_;
};

}  // namespace dqv::ado
