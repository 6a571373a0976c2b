#pragma once

#include <memory>

#include "dqv/platform/ado/enums.h"
#include "dqv/platform/ado/errors.h"

namespace dqv::ado {

class Canceller;
class Database;

inline constexpr long kDefaultCommandTimeout = 30;

/// A connection to a database. Like its commands and record sets it is made with `std::make_shared`, throws
/// `_com_error`, and belongs to one thread, except that any thread may call `Cancel`. Time-outs are in seconds, and 0
/// is no limit.
class DQV_API Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection();
  ~Connection();

  void Open(const CString& text);
  /// Rolls back what is not committed, and closes the record sets that were opened on it.
  void Close();
  long GetState() const { return database_ ? adStateOpen : adStateClosed; }

  /// The result is read-only, and closed when the command gives no rows.
  _RecordsetPtr Execute(const CString& text, long* recordsAffected, long options);
  _RecordsetPtr OpenSchema(SchemaEnum schema);
  /// Makes an `Execute` that is under way fail.
  void Cancel();

  /// Returns the nesting level, 1 for the outermost. Whether or not they fail, the other two leave that level.
  long BeginTrans();
  void CommitTrans();
  void RollbackTrans();

  ErrorsPtr GetErrors() const { return errors_; }
  CString GetProvider() const { return provider_; }
  /// That of the programming model which these objects follow.
  CString GetVersion() const { return "2.8"; }
  /// Empty for a file.
  CString GetDefaultDatabase() const;
  long GetCommandTimeout() const { return commandTimeout_; }
  void PutCommandTimeout(long seconds);

  // These can be set only while it is closed.
  long GetConnectionTimeout() const { return connectionTimeout_; }
  void PutConnectionTimeout(long seconds);
  ConnectModeEnum GetMode() const { return mode_; }
  void PutMode(ConnectModeEnum mode);

 private:
  friend class Recordset;

  const std::shared_ptr<Database>& OpenDatabase() const;

  ErrorsPtr errors_;
  std::unique_ptr<Canceller> canceller_;
  std::shared_ptr<Database> database_;
  CString provider_;
  long connectionTimeout_ = 15;
  long commandTimeout_ = kDefaultCommandTimeout;
  ConnectModeEnum mode_ = adModeUnknown;
};

}  // namespace dqv::ado
