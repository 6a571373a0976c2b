/*
 * Wraps an ADO connection so that failures come back as return values instead of exceptions. Most
 * methods hand `Guarded` one call on `connection_`, together with a name for the trace and the
 * value that stands for failure. `Open` has its own handlers, because it also traces what the
 * driver reported. The other connecting methods only build a connection string and pass it to
 * `Open`.
 */
#include "dqv/db/ado.h"

#include "dqv/db/internal/guarded.h"
#include "dqv/platform/ado/internal/connectionstring.h"
#include "dqv/platform/base/trace.h"

namespace dqv {

using ado::QuoteConnectionValue;

// The ADO object exists from the start, still closed, so the time-out and the mode can be set
// before `Open`.
CAdoConnection::CAdoConnection() : connection_(std::make_shared<ado::Connection>()) {}

CAdoConnection::~CAdoConnection() { Release(); }

// Closes before it lets go, since a copy may still hold the connection and dropping one pointer
// would then leave it open.
void CAdoConnection::Release() {
  Close();
  connection_ = nullptr;
}

// The text is kept before the attempt, so after a failure a call with an empty text tries the same
// one again. With no text at all it gives FALSE without a trace.
BOOL CAdoConnection::Open(const char* text, long /*options*/) {
  if (!CString(text).IsEmpty()) text_ = text;
  if (text_.IsEmpty()) return FALSE;
  // The old connection is gone even if the new one then fails.
  Close();
  try {
    connection_->Open(text_);
    return TRUE;
  } catch (const _com_error& error) {
    TraceFailure({"连接数据库", ""}, error.ErrorMessage());
    WriteTrace(GetLastErrorText() + "\r\n");
  } catch (const std::exception&) {
    WriteTrace("Warning: 连接数据库时发生未知错误:"_ansi);
  }
  return FALSE;
}

BOOL CAdoConnection::ConnectSQLServer(const CString& server, const CString& database, const CString& user,
                                      const CString& password, long options) {
  return Open(Formatted("Provider=SQLOLEDB.1; Data Source=%s; Initial Catalog=%s; User ID=%s; PWD=%s",
                        QuoteConnectionValue(server), QuoteConnectionValue(database), QuoteConnectionValue(user),
                        QuoteConnectionValue(password)),
              options);
}

// The closing ';' is taken off before quoting, so that it does not become part of the quoted name,
// and is put back as a separator. "a.mdb" with the password "pw" ends in "Data Source=a.mdb;Jet
// OLEDB:Database Password=pw;".
BOOL CAdoConnection::ConnectAccess(const CString& path, const CString& password, long options) {
  const bool isEnded = path.Right(1) == ";";
  CString text = "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" +
                 QuoteConnectionValue(isEnded ? path.Left(path.GetLength() - 1) : path);
  if (isEnded || !password.IsEmpty()) text += ';';
  if (!password.IsEmpty()) text += "Jet OLEDB:Database Password=" + QuoteConnectionValue(password) + ';';
  return Open(text, options);
}

BOOL CAdoConnection::OpenUDLFile(const char* file, long options) {
  return Open("File Name=" + QuoteConnectionValue(file), options);
}

void CAdoConnection::Close() {
  // The pointer is tested first because `IsOpen` uses it. A second call finds the connection
  // closed and does nothing.
  if (connection_ && IsOpen()) Guarded({"关闭数据库", ""}, [&] { connection_->Close(); });
}

// The state is a set of bits: open (1) and executing (4) together give 5, which still counts as
// open.
BOOL CAdoConnection::IsOpen() const {
  return Guarded("IsOpen", false, [&] { return (connection_->GetState() & adStateOpen) != 0; });
}

long CAdoConnection::GetState() const {
  return Guarded({"GetState", " "}, -1, [&] { return connection_->GetState(); });
}

// Null means failure; a command that merely has no rows gives a record set, though a closed one.
_RecordsetPtr CAdoConnection::Execute(const char* sql, long options) {
  return Guarded("Execute", nullptr, [&] { return connection_->Execute(sql, nullptr, options); });
}

_RecordsetPtr CAdoConnection::OpenSchema(SchemaEnum schema) {
  return Guarded({"OpenSchema", "方法"}, nullptr, [&] { return connection_->OpenSchema(schema); });
}

BOOL CAdoConnection::Cancel() {
  return Guarded("Cancel", [&] { connection_->Cancel(); });
}

long CAdoConnection::BeginTrans() {
  return Guarded("BeginTrans", -1, [&] { return connection_->BeginTrans(); });
}

BOOL CAdoConnection::CommitTrans() {
  return Guarded("CommitTrans", [&] { connection_->CommitTrans(); });
}

BOOL CAdoConnection::RollbackTrans() {
  return Guarded("RollbackTrans", [&] { connection_->RollbackTrans(); });
}

// The text is gathered outside the guarded call, so records that were already formatted are still
// returned if reading a later one fails.
CString CAdoConnection::GetLastErrorText() const {
  CString text;
  if (!connection_) return text;
  Guarded("GetLastError", [&] {
    const ErrorsPtr errors = connection_->GetErrors();
    for (long index = 0; index < errors->GetCount(); ++index) {
      const ErrorPtr error = errors->GetItem(index);
      text += Formatted("Description: %s\r\nState: %s, Native: %d, Source: %s\r\n", error->GetDescription(),
                        error->GetSQLState(), error->GetNativeError(), error->GetSource());
    }
  });
  return text;
}

ErrorsPtr CAdoConnection::GetErrors() const {
  return Guarded("GetErrors", nullptr, [&] { return connection_->GetErrors(); });
}

ErrorPtr CAdoConnection::GetError(long index) const {
  return Guarded("GetError", nullptr, [&] {
    const ErrorsPtr errors = connection_->GetErrors();
    // The range is checked before `GetItem`, so a bad index does not become an exception with a
    // trace line. With two errors, 0 and 1 are valid.
    return index >= 0 && index < errors->GetCount() ? errors->GetItem(index) : nullptr;
  });
}

long CAdoConnection::GetConnectTimeOut() const {
  return Guarded("GetConnectTimeOut", -1, [&] { return connection_->GetConnectionTimeout(); });
}

BOOL CAdoConnection::SetConnectTimeOut(long seconds) {
  return Guarded("SetConnectTimeOut", [&] { connection_->PutConnectionTimeout(seconds); });
}

ConnectModeEnum CAdoConnection::GetMode() const {
  return Guarded({"GetMode", " "}, adModeUnknown, [&] { return connection_->GetMode(); });
}

BOOL CAdoConnection::SetMode(ConnectModeEnum mode) {
  return Guarded({"SetMode", " "}, [&] { connection_->PutMode(mode); });
}

CString CAdoConnection::GetDefaultDatabase() const {
  return Guarded("GetDefaultDatabase", "", [&] { return connection_->GetDefaultDatabase(); });
}

CString CAdoConnection::GetProviderName() const {
  return Guarded("GetProviderName", "", [&] { return connection_->GetProvider(); });
}

CString CAdoConnection::GetVersion() const {
  return Guarded("GetVersion", "", [&] { return connection_->GetVersion(); });
}

}  // namespace dqv
