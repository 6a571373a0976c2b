/*
 * Opens an ODBC connection, works out which database is behind it, and runs statements and nested
 * transactions on it. Statements go through `Run`, which refuses work in a lost transaction, picks
 * a fresh or a cached statement and hands it to `RunWatched` for time-outs and cancelling.
 * `level_` counts the open transactions: the outermost is a real one and the inner ones are
 * savepoints named by level.
 */
#include "dqv/platform/ado/internal/database.h"

#include "dqv/platform/ado/internal/tokens.h"

namespace dqv::ado {
namespace {

// At this size the whole cache is emptied before the next new text is prepared.
constexpr std::size_t kMostPrepared = 64;

Dialect DialectOf(std::string_view product) {
  if (product == "SQLite") return Dialect::Sqlite;
  if (product == "PostgreSQL") return Dialect::PostgreSql;
  if (product == "MDBTOOLS") return Dialect::Access;
  return product.ends_with("SQL Server") ? Dialect::SqlServer : Dialect::Other;
}

CString Savepoint(long level) { return Formatted("SAVEPOINT dqv_%d", level); }

}  // namespace

// Copies a driver's records into the errors collection and lets the exception go on. Other
// exceptions pass without touching the collection.
template <class Work>
auto Database::Reported(const Work& work) {
  try {
    return work();
  } catch (const DriverError& error) {
    errors_->Replace(error.Records());
    throw;
  }
}

Database::Database(const DataSource& source, long loginTimeout, ErrorsPtr errors)
    : errors_(std::move(errors)), environment_(SQL_HANDLE_ENV, nullptr), isReadOnly_(source.isReadOnly) {
  Reported([&] { Connect(source, loginTimeout); });
  SetUp();
}

Database::~Database() {
  if (level_ > 0) SQLEndTran(SQL_HANDLE_DBC, connection_->Get(), SQL_ROLLBACK);
}

void Database::Connect(const DataSource& source, long loginTimeout) {
  // ODBC wants the version set before a connection handle is allocated, and the login time-out
  // before connecting.
  environment_.Check(SQLSetEnvAttr(environment_.Get(), SQL_ATTR_ODBC_VERSION, OdbcNumber(SQL_OV_ODBC3), 0));
  connection_ = std::make_unique<OdbcHandle>(SQL_HANDLE_DBC, &environment_);
  SQLHDBC handle = connection_->Get();
  connection_->Check(SQLSetConnectAttr(handle, SQL_ATTR_LOGIN_TIMEOUT, OdbcNumber(loginTimeout), 0));
  if (!connection_->Check(SQLDriverConnect(handle, nullptr, OdbcText(source.odbcText), SQL_NTS, nullptr, 0, nullptr,
                                           SQL_DRIVER_NOPROMPT))) {
    ThrowDriverError("08001", "The driver made no connection.");
  }
  // Set only now, so that `SQLDisconnect` runs only for a connection that was made.
  connected_.reset(handle);
}

void Database::SetUp() {
  dialect_ = DialectOf(Info(SQL_DBMS_NAME));
  if (Info(SQL_IDENTIFIER_QUOTE_CHAR) == "`") quote_ = '`';
  if (dialect_ == Dialect::Access) {
    isReadOnly_ = true;
  } else if (dialect_ == Dialect::Sqlite) {
    // The watchdog's callback uses `idle_`, so `idle_` is made first. It is also declared first,
    // so that the watchdog is destroyed before it.
    idle_ = std::make_unique<Statement>(*connection_, dialect_);
    watchdog_ = std::make_unique<Watchdog>([this] { Interrupt(*idle_); });
    Run("PRAGMA schema_version");  // Fails for a file that is no database.
    if (isReadOnly_) Run("PRAGMA query_only = 1");
  } else if (isReadOnly_ && dialect_ == Dialect::PostgreSql) {
    Run("SET default_transaction_read_only = on");
  } else if (isReadOnly_) {
    SQLSetConnectAttr(connection_->Get(), SQL_ATTR_ACCESS_MODE, OdbcNumber(SQL_MODE_READ_ONLY), 0);
  }
}

// A failed query gives an empty text, with which the dialect becomes `Other` and the quote stays
// `"`. `c_str()` cuts off the unused zeros of the buffer.
std::string Database::Info(SQLUSMALLINT kind) const {
  constexpr SQLSMALLINT kLongestAnswer = 512;
  std::string answer(kLongestAnswer, '\0');
  SQLSMALLINT length = 0;
  return SQL_SUCCEEDED(SQLGetInfo(connection_->Get(), kind, answer.data(), kLongestAnswer, &length)) ? answer.c_str()
                                                                                                     : "";
}

CString Database::CurrentCatalog() const {
  const bool isFile = dialect_ == Dialect::Access || dialect_ == Dialect::Sqlite;
  return isFile ? "" : Utf8ToAnsi(Utf8View(Info(SQL_DATABASE_NAME)));
}

CString Database::QuoteName(const CString& name) const { return Quoted(name, quote_, quote_); }

CString Database::FoldName(const CString& name) const {
  // This stays in force if the driver does not answer, and the name is then returned unchanged.
  SQLUSMALLINT folding = SQL_IC_MIXED;
  SQLSMALLINT length = 0;
  SQLGetInfo(connection_->Get(), SQL_IDENTIFIER_CASE, &folding, sizeof folding, &length);
  if (folding == SQL_IC_LOWER) return ToLower(name);
  return folding == SQL_IC_UPPER ? ToUpper(name) : name.Bytes();
}

Result Database::Run(const CString& sql, std::span<Argument> arguments, const RunOptions& options) {
  if (Trimmed(sql).empty()) throw _com_error(adErrInvalidArgument, "There is no command text.");
  // Without this, later statements would take effect although the work before them is gone. The
  // refusal lasts until `RollBack` leaves the outermost level.
  if (isTransactionLost_) Fail("25000", "An earlier failure has rolled the transaction back.");
  return Reported([&] {
    // The cached statement already holds its text, so none is passed on.
    if (options.isRepeated) return RunWatched(Prepared(sql), "", arguments, options);
    Statement statement(*connection_, dialect_);
    return RunWatched(statement, sql, arguments, options);
  });
}

// The reference stays good while other texts are added, because the map does not move its
// elements, but `ForgetPrepared` ends it.
Statement& Database::Prepared(const CString& sql) {
  if (const auto found = prepared_.find(sql); found != prepared_.end()) return found->second;
  if (prepared_.size() >= kMostPrepared) ForgetPrepared();
  Statement& statement = prepared_.try_emplace(sql, *connection_, dialect_).first->second;
  try {
    statement.Prepare(sql);
  } catch (...) {
    // Otherwise the next run of this text would find a statement that was never prepared.
    prepared_.erase(sql);
    throw;
  }
  return statement;
}

Result Database::RunWatched(Statement& statement, const CString& sql, std::span<Argument> arguments,
                            const RunOptions& options) {
  const auto execute = [&] {
    // The scope ends with this call, since its callback refers to a statement that may live no
    // longer than `Run`.
    std::optional<Canceller::Scope> scope;
    if (options.canceller != nullptr) scope.emplace(*options.canceller, [&] { Interrupt(statement); });
    // SQLite's driver names the columns of a result by the tables as this connection last knew them, while SQLite
    // fills them by the tables as they are. Reading the schema first makes it learn what another connection changed.
    if (dialect_ == Dialect::Sqlite && !sql.IsEmpty()) statement.Execute("SELECT 1 FROM sqlite_master LIMIT 1", {}, 0);
    return statement.Execute(sql, arguments, options.maxRows);
  };
  if (!watchdog_) {
    // Without a watchdog the time-out is left to the driver.
    statement.SetTimeout(options.timeout);
    return execute();
  }
  watchdog_->Start(options.timeout);
  try {
    Result result = execute();
    watchdog_->Stop();
    return result;
  } catch (...) {
    // The watchdog must stop before the check below, or it could interrupt that statement too. Its
    // answer also tells a time-out, reported as HYT00, from any other failure.
    const bool hasTimedOut = watchdog_->Stop();
    NoticeLostTransaction();
    if (hasTimedOut) ThrowDriverError("HYT00", "The time-out has expired.");
    throw;
  }
}

void Database::Interrupt(const Statement& statement) const {
  // The SQLite driver interrupts the whole connection, but also frees the rows of the statement that it is given.
  if (dialect_ != Dialect::Access) SQLCancel((idle_ ? *idle_ : statement).Handle().Get());
}

void Database::NoticeLostTransaction() {
  if (level_ == 0) return;
  try {
    // SQLite refuses BEGIN inside a transaction, so success proves that the old one is gone. The
    // new one stays open, which gives the later ROLLBACK something to end. Going around `Run`
    // keeps the expected failure out of the errors collection.
    Statement(*connection_, dialect_).Execute("BEGIN", {}, 0);
    isTransactionLost_ = true;
  } catch (const DriverError&) {
    // It is still open.
  }
}

std::shared_ptr<Rowset> Database::ReadCatalog(const std::function<SQLRETURN(SQLHSTMT)>& call) {
  return Reported([&] {
    Statement statement(*connection_, dialect_);
    statement.Handle().Check(call(statement.Handle().Get()));
    const std::shared_ptr<Rowset> rowset = statement.ReadRows();
    // Callers get an empty rowset, not a null pointer, when the call produced no rows to read.
    return rowset ? rowset : std::make_shared<Rowset>();
  });
}

void Database::Fail(const char* state, const char* message) {
  // Passing through `Reported` puts our own record into the errors collection, like one from a
  // driver.
  Reported([&] { ThrowDriverError(state, message); });
  __builtin_unreachable();
}

long Database::BeginTransaction() {
  if (dialect_ == Dialect::Access) Fail("HYC00", "Access files have no transactions.");
  if (level_ > 0) {
    // With one transaction open this sets `dqv_1` and the level becomes 2. Ending it lowers the
    // level to 1 first, so the same name is released. If a statement here fails, the level stays
    // as it was.
    Run(Savepoint(level_));
  } else if (dialect_ == Dialect::Sqlite) {
    // The driver's own transactions lose track when SQLite rolls one back.
    Run("BEGIN");
  } else {
    SetAutoCommit(false);
  }
  return ++level_;
}

void Database::Commit() {
  if (isTransactionLost_) {
    // Leaves one level, as a commit would. From an inner level the transaction remains marked as
    // lost, so the outer commit fails too.
    RollBack();
    Fail("40000", "An earlier failure has rolled the transaction back.");
  }
  if (LeaveLevel() > 0) {
    Run("RELEASE " + Savepoint(level_));
    return;
  }
  try {
    EndOutermost(true);
  } catch (const DriverError& error) {
    try {
      EndOutermost(false);
    } catch (const DriverError&) {
      // A failed rollback has replaced the records of the failed commit. They are put back,
      // because the commit's error is the one thrown on.
      errors_->Replace(error.Records());
    }
    throw;
  }
}

void Database::RollBack() {
  if (LeaveLevel() == 0) {
    // Cleared first, because `Run` would refuse the ROLLBACK while it is set. A lost transaction
    // took its savepoints with it, so inner levels then run no SQL.
    isTransactionLost_ = false;
    EndOutermost(false);
  } else if (!isTransactionLost_) {
    Run("ROLLBACK TO " + Savepoint(level_));
    // Rolling back to a savepoint leaves it in place; releasing it removes it.
    Run("RELEASE " + Savepoint(level_));
  }
}

long Database::LeaveLevel() {
  if (level_ == 0) Fail("25000", "No transaction is active.");
  // Lowered before any SQL runs, so the level is left even if ending it fails.
  return --level_;
}

void Database::EndOutermost(bool commits) {
  if (dialect_ == Dialect::Sqlite) {
    Run(commits ? "COMMIT" : "ROLLBACK");
    return;
  }
  // This driver reports success for a commit on a connection that it has already lost.
  if (commits && dialect_ == Dialect::PostgreSql) Run("SELECT 1");
  Reported(
      [&] { connection_->Check(SQLEndTran(SQL_HANDLE_DBC, connection_->Get(), commits ? SQL_COMMIT : SQL_ROLLBACK)); });
  // Must come after the transaction has ended, because switching automatic commits on commits
  // whatever is still open. If the commit fails, this is skipped, and the rollback that `Commit`
  // then tries gets here instead.
  SetAutoCommit(true);
}

void Database::SetAutoCommit(bool isOn) {
  SQLPOINTER setting = OdbcNumber(isOn ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
  Reported([&] { connection_->Check(SQLSetConnectAttr(connection_->Get(), SQL_ATTR_AUTOCOMMIT, setting, 0)); });
}

}  // namespace dqv::ado
