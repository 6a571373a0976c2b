#include "dqv/platform/ado/connection.h"

#include "dqv/platform/ado/internal/invocation.h"
#include "dqv/platform/ado/internal/require.h"
#include "dqv/platform/ado/internal/schema.h"
#include "dqv/platform/ado/recordset.h"

namespace dqv::ado {

Connection::Connection()
    : errors_(std::make_shared<Errors>()), canceller_(std::make_unique<Canceller>()), provider_(kDefaultProvider) {}

Connection::~Connection() = default;

void Connection::Open(const CString& text) {
  RequireClosed(!database_);
  errors_->Clear();
  try {
    const DataSource source = ResolveDataSource(text, mode_ == adModeRead);
    provider_ = source.provider;
    database_ = std::make_shared<Database>(source, connectionTimeout_, errors_);
  } catch (const _com_error& error) {
    // When it did not get as far as a driver, callers still look here for the reason.
    if (errors_->GetCount() == 0) errors_->Replace({Error(error.ErrorMessage(), "08001", error.Error(), kErrorSource)});
    throw;
  }
}

void Connection::Close() {
  OpenDatabase();
  database_.reset();
}

_RecordsetPtr Connection::Execute(const CString& text, long* recordsAffected, long options) {
  const auto query = [text, type = CommandTypeOf(options)](Database& database, const RunOptions& runOptions) {
    return Invoke(database, text, type, {}, runOptions);
  };
  return Recordset::FromQuery(shared_from_this(), query, {.timeout = commandTimeout_, .canceller = canceller_.get()},
                              recordsAffected);
}

_RecordsetPtr Connection::OpenSchema(SchemaEnum schema) {
  const auto query = [schema](Database& database, const RunOptions&) {
    return Invocation{"", {ReadSchema(database, schema)}};
  };
  return Recordset::FromQuery(shared_from_this(), query, {}, nullptr);
}

void Connection::Cancel() { canceller_->Cancel(); }

long Connection::BeginTrans() { return OpenDatabase()->BeginTransaction(); }

void Connection::CommitTrans() { OpenDatabase()->Commit(); }

void Connection::RollbackTrans() { OpenDatabase()->RollBack(); }

CString Connection::GetDefaultDatabase() const { return OpenDatabase()->CurrentCatalog(); }

void Connection::PutCommandTimeout(long seconds) {
  RequireArgument(seconds >= 0);
  commandTimeout_ = seconds;
}

void Connection::PutConnectionTimeout(long seconds) {
  RequireClosed(!database_);
  RequireArgument(seconds >= 0);
  connectionTimeout_ = seconds;
}

void Connection::PutMode(ConnectModeEnum mode) {
  RequireClosed(!database_);
  mode_ = mode;
}

const std::shared_ptr<Database>& Connection::OpenDatabase() const {
  RequireOpen(database_ != nullptr);
  return database_;
}

}  // namespace dqv::ado
