/*
 * Allocates ODBC handles and turns failures into `DriverError` exceptions that carry diagnostic
 * records, either read from the handle concerned or made up here when there is no handle to ask.
 */
#include "dqv/platform/ado/internal/odbc.h"

namespace dqv::ado {

void ThrowDriverError(const char* state, const char* message) {
  throw DriverError(message, {Error(message, state, 0, kErrorSource)});
}

OdbcHandle::OdbcHandle(SQLSMALLINT type, const OdbcHandle* parent) : type_(type) {
  if (SQL_SUCCEEDED(SQLAllocHandle(type, parent != nullptr ? parent->Get() : nullptr, &handle_))) return;
  // A failed allocation leaves its diagnostics on the parent, as there is no new handle to hold
  // them.
  if (parent != nullptr) parent->ThrowDiagnostics();
  ThrowDriverError("HY001", "The driver manager cannot be started.");
}

void OdbcHandle::ThrowDiagnostics() const {
  constexpr SQLSMALLINT kMostRecords = 32;
  constexpr SQLSMALLINT kLongestMessage = 4096;
  std::vector<Error> records;
  for (SQLSMALLINT number = 1; number <= kMostRecords; ++number) {
    std::string state(SQL_SQLSTATE_SIZE + 1, '\0');
    std::string message(kLongestMessage, '\0');
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Records count from 1. A message cut to the buffer still counts as success, and the first
    // failing call ends the list.
    if (!SQL_SUCCEEDED(SQLGetDiagRec(type_, handle_, number, OdbcText(state), &native, OdbcText(message),
                                     kLongestMessage, &length))) {
      break;
    }
    records.emplace_back(Utf8ToAnsi(Utf8View(message.c_str())), state.c_str(), native, kErrorSource);
  }
  throw DriverError("The database or its driver reported an error.", std::move(records));
}

}  // namespace dqv::ado
