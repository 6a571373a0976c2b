/*
 * Opens, reloads, saves, clones and closes a record set, and checks its settings. Rows come from a
 * stored query through `Run` or from an XML file through `Load`. Both end in `Adopt`, which swaps
 * in the new row editor once the filter and the order fit it. The query or the file name is kept
 * after opening, so that `Requery` can repeat the same step. Methods that need rows go through
 * `Editor()`, which first checks that the record set is open.
 */
#include "dqv/platform/ado/recordset.h"

#include "dqv/platform/ado/internal/basetable.h"
#include "dqv/platform/ado/internal/invocation.h"
#include "dqv/platform/ado/internal/require.h"
#include "dqv/platform/ado/internal/roweditor.h"
#include "dqv/platform/ado/internal/rowsetfile.h"
#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/save.h"

namespace dqv::ado {

Recordset::Recordset() : canceller_(std::make_unique<Canceller>()) {}

Recordset::~Recordset() = default;

_RecordsetPtr Recordset::FromQuery(const _ConnectionPtr& connection, Query query, const RunOptions& options,
                                   long* recordsAffected) {
  const auto recordset = std::make_shared<Recordset>();
  recordset->connection_ = connection;
  recordset->query_ = std::move(query);
  recordset->timeout_ = options.timeout;
  // The lock type still has its read-only default here, so `Run` looks up no table for these rows.
  const long affected = recordset->Run(options);
  if (recordsAffected != nullptr) *recordsAffected = affected;
  return recordset;
}

void Recordset::Open(const CString& source, const _ConnectionPtr& connection, CursorTypeEnum cursorType,
                     LockTypeEnum lockType, long options) {
  RequireClosed(!IsOpen());
  RequireArgument(lockType == adLockUnspecified || (lockType >= adLockReadOnly && lockType <= adLockBatchOptimistic));
  if (cursorType != adOpenUnspecified) PutCursorType(cursorType);
  // A record set whose connection was closed counts as closed but still holds its editor, filter
  // and query. They are dropped here so that none of them reaches the new rows.
  Reset();
  lockType_ = lockType == adLockUnspecified ? adLockReadOnly : lockType;

  const CommandTypeEnum type = CommandTypeOf(options);
  if (type == adCmdFile) {
    file_ = source;
    Load();
    return;
  }
  timeout_ = connection->GetCommandTimeout();
  connection_ = connection;
  // Captures the source and the type by value, because the query outlives this call and runs again
  // on `Requery`.
  query_ = [source, type](Database& database, const RunOptions& runOptions) {
    return Invoke(database, source, type, {}, runOptions);
  };
  Run({timeout_, maxRecords_, canceller_.get()});
}

long Recordset::Run(const RunOptions& options) {
  const std::shared_ptr<Database> database = connection_->OpenDatabase();
  const Invocation invocation = query_(*database, options);
  // Without a rowset the editor stays as it was: none after `Open`, the earlier rows after
  // `Requery`.
  if (const std::shared_ptr<Rowset>& rowset = invocation.result.rowset) {
    if (database->IsReadOnly()) lockType_ = adLockReadOnly;
    // Looking up the key costs a round trip, which a read-only result is spared.
    std::shared_ptr<BaseTable> table;
    if (lockType_ != adLockReadOnly) table = BaseTable::Find(database, invocation.sql, rowset->columns, timeout_);
    // Held weakly, so that `IsOpen` turns false once the database is gone.
    database_ = database;
    Adopt(std::make_unique<RowEditor>(rowset, std::move(table), lockType_));
  }
  return invocation.result.affected;
}

void Recordset::Load() {
  const std::optional<std::string> xml = ReadWholeFile(file_);
  // Taken at once, since a later library call may overwrite `errno`.
  const int readError = xml ? 0 : errno;
  const std::shared_ptr<Rowset> rowset = xml ? ReadRowsetXml(*xml) : nullptr;
  // Notes failures as well as successes, so it has to come before the two throws.
  NoteReadResult(file_, readError, rowset != nullptr);
  if (!xml) throw _com_error(adErrOpeningFile, "The file cannot be opened.");
  if (!rowset) throw _com_error(adErrReadFile, "The file holds no rowset in XML, or a damaged one.");
  for (Column& column : rowset->columns) column.attributes |= adFldUpdatable;
  Adopt(std::make_unique<RowEditor>(rowset, nullptr, lockType_));
}

// The kept filter and order are parsed anew, because a parsed test belongs to the rows it was
// parsed against. They go to the new editor before it replaces the old one, so a throw leaves the
// earlier rows in use. `Arrive` reads `editor_` and must come last.
void Recordset::Adopt(std::unique_ptr<RowEditor> editor) {
  if (!filter_.IsEmpty()) editor->GetCursor().SetFilter(ParseCriteria(filter_, editor->Rows()));
  if (!order_.IsEmpty()) editor->GetCursor().SetOrder(ParseSort(order_, editor->Rows()));
  editor_ = std::move(editor);
  Arrive();
}

void Recordset::Requery() {
  RequireNoEdit();
  if (query_) {
    Run({timeout_, maxRecords_, canceller_.get()});
  } else {
    // `Open` leaves `query_` empty for a file, which is how the two sources are told apart.
    Load();
  }
}

void Recordset::Close() {
  RequireNoEdit();
  Reset();
}

// `Editor()` throws first on a closed record set, so `Close` and `Requery` need no such check of
// their own.
void Recordset::RequireNoEdit() const {
  if (Editor().IsEditing() && !Editor().IsBatch()) {
    throw _com_error(adErrIllegalOperation, "An edit is pending; update or cancel it first.");
  }
}

// Settings such as the cursor type and the page size survive. `file_` may stay too, as it is read
// again only while `query_` is empty.
void Recordset::Reset() {
  editor_.reset();
  connection_ = nullptr;
  query_ = nullptr;
  filter_.Empty();
  order_.Empty();
  boundRecord_.reset();
}

void Recordset::Cancel() { canceller_->Cancel(); }

void Recordset::Save(const CString& file, PersistFormatEnum format) {
  if (format != adPersistXML) throw _com_error(adErrFeatureNotAvailable, "Only the XML format is written.");
  const Cursor& cursor = LeaveRecord();
  const Rowset& rowset = Editor().Rows();
  // Rows marked as deleted go after the ordered ones, by row number, so that the file keeps them
  // too if they pass the filter.
  std::vector<std::size_t> numbers = cursor.Numbers();
  for (std::size_t number = 0; number < rowset.rows.size(); ++number) {
    if (rowset.rows[number].state == RowState::Deleted && cursor.Passes(rowset.rows[number])) numbers.push_back(number);
  }
  if (!SaveFile(file, WriteRowsetXml(rowset, numbers))) throw _com_error(adErrWriteFile, "The file cannot be written.");
  PutBookmark(int{adBookmarkFirst});
}

_RecordsetPtr Recordset::Clone(LockTypeEnum lockType) {
  RequireArgument(lockType == adLockUnspecified || lockType == adLockReadOnly);
  const auto clone = std::make_shared<Recordset>();
  clone->lockType_ = lockType == adLockUnspecified ? lockType_ : lockType;
  // The lock must be settled before this, because the cloned editor is made with it.
  clone->editor_ = Editor().Clone(clone->lockType_);
  clone->maxRecords_ = maxRecords_;
  clone->pageSize_ = pageSize_;
  clone->connection_ = connection_;
  clone->database_ = database_;
  // With the query and the file name the clone can `Requery` by itself. It then gets an editor
  // with newly read rows and no longer shares any.
  clone->query_ = query_;
  clone->timeout_ = timeout_;
  clone->file_ = file_;
  return clone;
}

bool Recordset::Supports(CursorOptionEnum options) const {
  int supported = adHoldRecords | adMovePrevious | adBookmark | adApproxPosition | adFind;
  if (Editor().HasTable()) supported |= adResync;
  if (Editor().IsWritable()) supported |= adAddNew | adDelete | adUpdate | adUpdateBatch;
  // One requested bit outside `supported` is enough for false. A request of 0 gives true.
  return (options & ~supported) == 0;
}

RowEditor& Recordset::Editor() const {
  RequireOpen(IsOpen());
  return *editor_;
}

void Recordset::PutCursorLocation(CursorLocationEnum location) {
  RequireClosed(!IsOpen());
  RequireArgument(location >= adUseNone && location <= adUseClient);
  location_ = location;
}

// An open keyset cursor, for example, reports `adOpenStatic`. A forward-only server cursor, or a
// closed record set, reports the type that was put.
CursorTypeEnum Recordset::GetCursorType() const { return IsOpen() && HasCount() ? adOpenStatic : cursorType_; }

void Recordset::PutCursorType(CursorTypeEnum type) {
  RequireClosed(!IsOpen());
  RequireArgument(type >= adOpenForwardOnly && type <= adOpenStatic);
  cursorType_ = type;
}

void Recordset::PutMaxRecords(long count) {
  RequireClosed(!IsOpen());
  RequireArgument(count >= 0);
  maxRecords_ = count;
}

void Recordset::PutCacheSize(long size) { RequireArgument(size > 0); }

void Recordset::PutPageSize(long size) {
  RequireArgument(size > 0);
  pageSize_ = size;
}

}  // namespace dqv::ado
