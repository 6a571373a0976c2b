#pragma once

#include <sql.h>
#include <sqlext.h>
// ODBC makes this a macro.
#undef BOOL

#include <string>
#include <vector>

#include "dqv/platform/ado/errors.h"
#include "dqv/platform/base/utf8text.h"

namespace dqv::ado {

/// The products whose drivers or SQL need care of their own.
enum class Dialect { Other, Access, PostgreSql, Sqlite, SqlServer };

inline constexpr const char* kErrorSource = "ODBC";

/// A failure of which the driver gave an account. It is put into the connection's errors collection on its way out.
class DriverError : public _com_error {
 public:
  DriverError(const char* message, std::vector<ado::Error> records)
      : _com_error(adErrProviderFailed, message), records_(std::move(records)) {}

  const std::vector<ado::Error>& Records() const { return records_; }

 private:
  std::vector<ado::Error> records_;
};

/// Throws a `DriverError` with one record of our own.
[[noreturn]] void ThrowDriverError(const char* state, const char* message);

/// Owns an ODBC handle, which must not outlive its parent.
class OdbcHandle {
 public:
  OdbcHandle(SQLSMALLINT type, const OdbcHandle* parent);
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  ~OdbcHandle() { SQLFreeHandle(type_, handle_); }

  SQLHANDLE Get() const { return handle_; }

  /// Takes the result of a call on this handle. False for "no data"; throws `DriverError` for a failure.
  bool Check(SQLRETURN result) const {
    if (!SQL_SUCCEEDED(result) && result != SQL_NO_DATA) ThrowDiagnostics();
    return result != SQL_NO_DATA;
  }

 private:
  [[noreturn]] void ThrowDiagnostics() const;

  SQLSMALLINT type_;
  SQLHANDLE handle_ = nullptr;
};

/// ODBC declares the texts that it only reads as writable.
inline SQLCHAR* OdbcText(const std::string& text) {
  return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}
inline SQLCHAR* OdbcText(const Utf8Text& text) { return OdbcText(text.str()); }

/// ODBC passes numeric attributes in a pointer.
inline SQLPOINTER OdbcNumber(long number) { return reinterpret_cast<SQLPOINTER>(number); }

}  // namespace dqv::ado
