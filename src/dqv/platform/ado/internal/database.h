#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "dqv/platform/ado/internal/canceller.h"
#include "dqv/platform/ado/internal/datasource.h"
#include "dqv/platform/ado/internal/statement.h"

namespace dqv::ado {

struct RunOptions {
  long timeout = 0;  ///< In seconds; 0 is no limit.
  long maxRows = 0;  ///< 0 is all.
  Canceller* canceller = nullptr;
  /// Keeps the statement prepared for the next run of the same text.
  bool isRepeated = false;
};

/// An open ODBC connection, owned by its `Connection` alone. Destroying it rolls back what is not committed. Every
/// failure that a driver reports is put into the errors collection before it is thrown.
class Database {
 public:
  Database(const DataSource& source, long loginTimeout, ErrorsPtr errors);
  ~Database();

  Dialect GetDialect() const { return dialect_; }
  bool IsReadOnly() const { return isReadOnly_; }
  CString CurrentCatalog() const;

  CString QuoteName(const CString& name) const;
  /// The name that the database means when SQL spells it without quotes.
  CString FoldName(const CString& name) const;

  Result Run(const CString& sql, std::span<Argument> arguments = {}, const RunOptions& options = {});
  /// A prepared statement keeps the column types that it first met, and would convert values to them.
  void ForgetPrepared() { prepared_.clear(); }
  /// `call` is one of ODBC's catalogue functions.
  std::shared_ptr<Rowset> ReadCatalog(const std::function<SQLRETURN(SQLHSTMT)>& call);
  /// Fails as the driver would, with a record of our own.
  [[noreturn]] void Fail(const char* state, const char* message);

  /// Inner transactions are savepoints. A commit that fails ends its transaction too, by rolling it back.
  long BeginTransaction();
  void Commit();
  void RollBack();

 private:
  template <class Work>
  auto Reported(const Work& work);

  void Connect(const DataSource& source, long loginTimeout);
  void SetUp();
  std::string Info(SQLUSMALLINT kind) const;
  Statement& Prepared(const CString& sql);
  Result RunWatched(Statement& statement, const CString& sql, std::span<Argument> arguments, const RunOptions& options);
  void Interrupt(const Statement& statement) const;
  void NoticeLostTransaction();
  void SetAutoCommit(bool isOn);
  void EndOutermost(bool commits);
  long LeaveLevel();

  ErrorsPtr errors_;
  OdbcHandle environment_;
  std::unique_ptr<OdbcHandle> connection_;
  /// Disconnects after the statements below are freed, and also when the constructor fails.
  std::unique_ptr<void, SQLRETURN (*)(SQLHDBC)> connected_{nullptr, SQLDisconnect};
  Dialect dialect_ = Dialect::Other;
  bool isReadOnly_;
  char quote_ = '"';
  long level_ = 0;
  /// SQLite answers some failures by rolling back the whole transaction, whose rest must then not be committed.
  bool isTransactionLost_ = false;
  std::unordered_map<CString, Statement> prepared_;
  std::unique_ptr<Statement> idle_;
  std::unique_ptr<Watchdog> watchdog_;
};

}  // namespace dqv::ado
