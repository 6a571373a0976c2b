#pragma once

#include <functional>
#include <memory>

#include "dqv/platform/ado/connection.h"
#include "dqv/platform/ado/field.h"
#include "dqv/platform/ado/recordbinding.h"

namespace dqv::ado {

class Cursor;
class RowEditor;
struct Invocation;
struct RunOptions;

/// The whole result of a query, held in memory whatever cursor was asked for. It keeps its connection alive, and is
/// closed when that is closed. See `Connection` for errors and threads.
///
/// Only the result of a query of one table can be changed. Moving, filtering and sorting first `Update` a pending edit.
class DQV_API Recordset : public std::enable_shared_from_this<Recordset> {
 public:
  Recordset();
  ~Recordset();

  /// With `adCmdFile` the source is a file that `Save` wrote; the connection is not used, and changes stay in memory.
  /// A command that gives no rows leaves the record set closed.
  void Open(const CString& source, const _ConnectionPtr& connection, CursorTypeEnum cursorType, LockTypeEnum lockType,
            long options);
  /// Fails while an edit is pending, except in batch mode, which drops all that is pending.
  void Close();
  long GetState() const { return IsOpen() ? adStateOpen : adStateClosed; }
  /// Keeps the filter and the order. After a failure the earlier rows are still there.
  void Requery();
  /// Makes an `Open` or a `Requery` that is under way fail.
  void Cancel();
  /// Writes the rows that pass the filter, in their order. An earlier file stays until the new one is complete.
  void Save(const CString& file, PersistFormatEnum format);
  /// Shares rows and bookmarks, but has its own place, filter and order. `adLockReadOnly` is the only other lock.
  _RecordsetPtr Clone(LockTypeEnum lockType);
  bool Supports(CursorOptionEnum options) const;

  // These can be set only while it is closed.
  CursorLocationEnum GetCursorLocation() const { return location_; }
  void PutCursorLocation(CursorLocationEnum location);
  CursorTypeEnum GetCursorType() const;
  void PutCursorType(CursorTypeEnum type);
  long GetMaxRecords() const { return maxRecords_; }
  void PutMaxRecords(long count);

  /// Only checks the size, since every row is in memory.
  void PutCacheSize(long size);
  long GetPageSize() const { return pageSize_; }
  void PutPageSize(long size);

  /// -1 for a forward-only server cursor, which promises no count.
  long GetRecordCount() const;
  long GetPageCount() const;
  /// From 1, or a `PositionEnum`.
  long GetAbsolutePosition() const;
  void PutAbsolutePosition(long position);
  long GetAbsolutePage() const;
  void PutAbsolutePage(long page);
  bool GetBOF() const;
  bool GetEOF() const;

  /// A bookmark is a real. Wherever one is taken, an integer is a `BookmarkEnum` and anything empty the current record.
  _variant_t GetBookmark() const;
  void PutBookmark(const _variant_t& bookmark);
  /// These two fail when there is no record.
  void MoveFirst() { MoveToEnd(adBookmarkFirst); }
  void MoveLast() { MoveToEnd(adBookmarkLast); }
  void MoveNext() { Move(1); }
  void MovePrevious() { Move(-1); }
  void Move(long records, const _variant_t& start = {});

  /// Without a match it ends after the last record, or before the first when it searched backwards.
  void Find(const CString& criteria, long skipped, SearchDirectionEnum direction, const _variant_t& start);
  /// An empty text ends the filter or the order. Both move to the first record.
  void PutFilter(const CString& criteria);
  void PutSort(const CString& order);

  FieldsPtr GetFields() { return std::make_shared<Fields>(shared_from_this()); }
  /// The reference is good until the next call that changes anything.
  const _variant_t& GetCollect(const ItemKey& field) const;
  void PutCollect(const ItemKey& field, _variant_t value);
  /// As `GetFields()->GetItem(field)->GetType()`, without making those objects.
  DataTypeEnum GetFieldType(const ItemKey& field) const;

  EditModeEnum GetEditMode() const;
  long GetStatus() const;
  void AddNew();
  /// After a failure the edit is still pending.
  void Update();
  void CancelUpdate();
  void Delete(AffectEnum records);
  /// Rows that the database refuses stay pending; the others are written.
  void UpdateBatch(AffectEnum records);
  void CancelBatch(AffectEnum records);
  /// Only for a record set that was opened to be changed. A row that has left the database leaves it too.
  void Resync(AffectEnum records, ResyncEnum values);

  /// From now until `Close`, the record follows the current record.
  void BindToRecordset(CADORecordBinding& record);
  /// Adds and updates a record with the values of `record`. A failure leaves nothing pending and `record` as it was.
  void AddNew(CADORecordBinding& record);

 private:
  friend class Command;
  friend class Connection;
  friend class Field;
  friend class Fields;

  using Query = std::function<Invocation(Database&, const RunOptions&)>;
  struct ChunkPlace {
    long field = -1;
    std::size_t offset = 0;
  };

  static _RecordsetPtr FromQuery(const _ConnectionPtr& connection, Query query, const RunOptions& options,
                                 long* recordsAffected);

  bool IsOpen() const { return editor_ && (!connection_ || !database_.expired()); }
  RowEditor& Editor() const;
  void Reset();
  /// Returns the number of rows that the query changed.
  long Run(const RunOptions& options);
  void Load();
  void Adopt(std::unique_ptr<RowEditor> editor);
  void RequireNoEdit() const;
  bool HasCount() const { return location_ != adUseServer || cursorType_ != adOpenForwardOnly; }

  void MoveToEnd(BookmarkEnum end);
  Cursor& LeaveRecord();
  void Arrive();

  std::unique_ptr<Canceller> canceller_;
  CursorLocationEnum location_ = adUseClient;
  CursorTypeEnum cursorType_ = adOpenForwardOnly;
  LockTypeEnum lockType_ = adLockReadOnly;
  long maxRecords_ = 0;
  long pageSize_ = 10;

  // The rows come from either the query or the file.
  _ConnectionPtr connection_;
  std::weak_ptr<Database> database_;
  Query query_;
  long timeout_ = 0;
  CString file_;

  std::unique_ptr<RowEditor> editor_;
  CString filter_;
  CString order_;
  ChunkPlace chunkPlace_;
  std::weak_ptr<CADORecordBinding> boundRecord_;
};

}  // namespace dqv::ado
