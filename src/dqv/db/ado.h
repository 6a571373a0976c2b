#pragma once

#include "dqv/platform/ado/connection.h"
#include "dqv/platform/ado/recordset.h"

namespace dqv {

/// A connection to a database; docs/databases.md tells which kinds there are.
///
/// No operation of this class, or of the command, parameter and record-set classes, throws. A failure writes one trace
/// line and gives FALSE, -1, null, an empty text or 0 for an enumeration. The objects belong to one thread, except that
/// any thread may call `Cancel`.
///
/// Copies share one connection, and destroying any of them closes it.
class DQV_API CAdoConnection {
 public:
  CAdoConnection();
  CAdoConnection(const CAdoConnection&) = default;
  CAdoConnection& operator=(const CAdoConnection&) = default;
  virtual ~CAdoConnection();

  /// Closes what was open. An empty text stands for the last one. It has connected when it returns, whatever the
  /// options.
  BOOL Open(const char* text = "", long options = adConnectUnspecified);
  /// These quote any value that would otherwise add keys to the connection string.
  BOOL ConnectSQLServer(const CString& server, const CString& database, const CString& user, const CString& password,
                        long options = adConnectUnspecified);
  /// One ';' at the end of the path is not part of the file's name.
  BOOL ConnectAccess(const CString& path, const CString& password = "", long options = adConnectUnspecified);
  BOOL OpenUDLFile(const char* file, long options = adConnectUnspecified);
  /// Rolls back what is not committed, and closes the record sets that were opened on it.
  void Close();
  BOOL IsOpen() const;
  long GetState() const;

  /// The result is read-only, and closed when the command gives no rows.
  _RecordsetPtr Execute(const char* sql, long options = adCmdText);
  _RecordsetPtr OpenSchema(SchemaEnum schema);
  /// Makes an `Execute` that another thread is waiting in fail.
  BOOL Cancel();

  /// Returns the nesting level, 1 for the outermost.
  long BeginTrans();
  /// A commit that fails has rolled the transaction back.
  BOOL CommitTrans();
  BOOL RollbackTrans();

  /// What the driver said of the latest failure.
  CString GetLastErrorText() const;
  ErrorsPtr GetErrors() const;
  /// Null, without a trace, for an index out of range.
  ErrorPtr GetError(long index) const;

  /// The time-out, in seconds, and the mode can be set only while it is closed.
  long GetConnectTimeOut() const;
  BOOL SetConnectTimeOut(long seconds);
  ConnectModeEnum GetMode() const;
  BOOL SetMode(ConnectModeEnum mode);

  CString GetDefaultDatabase() const;
  CString GetProviderName() const;
  CString GetVersion() const;

  _ConnectionPtr& GetConnection() { return connection_; }
  /// It may hold a password.
  CString GetConnectionText() const { return text_; }

 protected:
  void Release();

 private:
  CString text_;
  _ConnectionPtr connection_;
};

}  // namespace dqv
