#pragma once

#include <optional>

#include "dqv/db/ado.h"
#include "dqv/platform/ui/bitmap.h"

namespace dqv {

/// The result of a query, held in memory, with a current record. A query of one table can be edited; moving away from
/// an edit stores it. See `CAdoConnection` for failures and threads.
///
/// The connection is not owned and must outlive each `Open`. Copies share one record set, and destroying any of them
/// closes it. Fields are named by their index, from 0, or by their name.
class DQV_API CAdoRecordSet {
 public:
  CAdoRecordSet() : CAdoRecordSet(nullptr) {}
  explicit CAdoRecordSet(CAdoConnection* connection);
  CAdoRecordSet(const CAdoRecordSet&) = default;
  CAdoRecordSet& operator=(const CAdoRecordSet&) = default;
  virtual ~CAdoRecordSet();

  /// Closes its own record set and takes this one, unless it is null. Returns the argument.
  _RecordsetPtr operator=(const _RecordsetPtr& recordset);
  _RecordsetPtr& GetRecordset() { return recordset_; }
  CAdoConnection* GetConnection() const { return connection_; }
  void SetAdoConnection(CAdoConnection* connection) { connection_ = connection; }
  CString GetSQLText() const { return sql_; }
  void SetSQLText(const char* sql) { sql_ = sql; }
  CString GetLastError() const;

  /// Closes what was open. An empty source stands for the last one. FALSE without a trace when there is no source or no
  /// connection.
  BOOL Open(const char* source = "", long options = adCmdText, CursorTypeEnum cursorType = adOpenStatic,
            LockTypeEnum lockType = adLockOptimistic);
  /// Stays open while an edit is pending, except in batch mode, which drops all that is pending.
  void Close();
  BOOL IsOpen() const;
  long GetState() const;
  BOOL Requery(long options = adOptionUnspecified);
  BOOL Resync(AffectEnum records = adAffectAll, ResyncEnum values = adResyncAllValues);
  /// Makes an `Open` or a `Requery` that another thread is waiting in fail.
  BOOL Cancel();
  /// Writes the records that pass the filter. An earlier file stays until the new one is complete.
  BOOL Save(const char* file, PersistFormatEnum format = adPersistXML);
  /// Edits of what was loaded stay in memory.
  BOOL Load(const char* file);
  /// The target then shares these records and their bookmarks, with a place, a filter and an order of its own.
  BOOL Clone(CAdoRecordSet& target);

  BOOL AddNew();
  /// A failure drops the edit.
  BOOL Update();
  BOOL CancelUpdate();
  BOOL Delete(AffectEnum records = adAffectCurrent);
  /// Records that the database refuses stay pending; the others are written.
  BOOL UpdateBatch(AffectEnum records = adAffectAll);
  BOOL CancelBatch(AffectEnum records = adAffectAll);
  EditModeEnum GetEditMode() const;
  long GetStatus() const;

  /// From now until `Close`, the client's record follows the current record.
  BOOL RecordBinding(CADORecordBinding& record);
  /// Adds and stores a record with these values. A failure leaves nothing pending, and the client's record as it was.
  BOOL AddNew(CADORecordBinding& record);

  /// These two fail when there is no record.
  BOOL MoveFirst();
  BOOL MoveLast();
  BOOL MovePrevious();
  BOOL MoveNext();
  BOOL Move(long records, const _variant_t& start = int{adBookmarkCurrent});
  /// -1 for true. FALSE also on a failure, so a loop should end when `MoveNext` fails too.
  BOOL IsBOF() const;
  BOOL IsEOF() const;

  long GetRecordCount();
  long GetPageCount() const;
  long GetPageSize() const;
  /// Pages and positions count from 1.
  long GetAbsolutePage() const;
  BOOL SetAbsolutePage(int page);
  long GetAbsolutePosition() const;
  BOOL SetAbsolutePosition(int position);
  /// The bookmark of the first record when it is closed or has no current record.
  _variant_t GetBookmark();
  BOOL SetBookmark(const _variant_t& bookmark);

  /// docs/databases.md has the syntax. An empty text ends the filter or the order.
  BOOL SetFilter(const char* filter);
  BOOL SetSort(const char* sort);
  /// Searches from the current record on. Empty criteria stand for the last ones.
  BOOL Find(const char* criteria, SearchDirectionEnum direction = adSearchForward);
  /// Goes on from the record that was last found or bookmarked.
  BOOL FindNext();

  // These three can be set only while it is closed.
  long GetMaxRecordCount() const;
  BOOL SetMaxRecordCount(long count);
  CursorLocationEnum GetCursorLocation() const;
  BOOL SetCursorLocation(CursorLocationEnum location);
  CursorTypeEnum GetCursorType() const;
  BOOL SetCursorType(CursorTypeEnum type);

  BOOL SetCacheSize(long size);
  /// -1 for true.
  BOOL Supports(CursorOptionEnum option) const;

  FieldsPtr GetFields() const;
  long GetFieldsCount() const;
  FieldPtr GetField(const ItemKey& field) const;
  CString GetFieldName(long index) const;
  long GetFieldAttributes(const ItemKey& field) const;
  long GetFieldDefineSize(const ItemKey& field) const;
  long GetFieldActualSize(const ItemKey& field) const;
  DataTypeEnum GetFieldType(const ItemKey& field) const;
  BOOL IsFieldNull(const ItemKey& field) const;

  /// A value that is not of the field's own type is traced, and converted if it can be. An empty text and a time
  /// that is not valid are written as null; an invalid amount is refused.
  BOOL PutCollect(const ItemKey& field, const _variant_t& value);
  BOOL PutCollect(const ItemKey& field, bool value);
  BOOL PutCollect(const ItemKey& field, BYTE value);
  BOOL PutCollect(const ItemKey& field, short value);
  BOOL PutCollect(const ItemKey& field, int value);
  BOOL PutCollect(const ItemKey& field, long value);
  BOOL PutCollect(const ItemKey& field, unsigned long value);
  BOOL PutCollect(const ItemKey& field, DWORD value) { return PutCollect(field, static_cast<unsigned long>(value)); }
  BOOL PutCollect(const ItemKey& field, float value);
  BOOL PutCollect(const ItemKey& field, double value);
  BOOL PutCollect(const ItemKey& field, const COleDateTime& value);
  BOOL PutCollect(const ItemKey& field, const COleCurrency& value);
  BOOL PutCollect(const ItemKey& field, const CString& value);
  /// Keeps a literal from being taken for a `bool`.
  BOOL PutCollect(const ItemKey& field, const char* value) { return PutCollect(field, CString(value)); }

  /// Null reads as zero or as a null status, and so does a type that does not convert, which is traced. FALSE, with the
  /// same output, when there is no such field or no current record, and for a number too large for the variable.
  BOOL GetCollect(const ItemKey& field, bool& value) const;
  BOOL GetCollect(const ItemKey& field, BYTE& value) const;
  BOOL GetCollect(const ItemKey& field, short& value) const;
  BOOL GetCollect(const ItemKey& field, int& value) const;
  BOOL GetCollect(const ItemKey& field, long& value) const;
  BOOL GetCollect(const ItemKey& field, double& value) const;
  BOOL GetCollect(const ItemKey& field, COleDateTime& value) const;
  BOOL GetCollect(const ItemKey& field, COleCurrency& value) const;
  /// Stricter: an unsigned variable takes only integers of 32 bits, and those of 64 that it can hold; a `float` takes
  /// only 4-byte reals and integers of 8 or 16 bits. Anything else gives FALSE and leaves the variable alone.
  BOOL GetCollect(const ItemKey& field, unsigned long& value) const;
  BOOL GetCollect(const ItemKey& field, DWORD& value) const;
  BOOL GetCollect(const ItemKey& field, float& value) const;
  /// Takes every type, and leaves the variable alone on a failure. Reading a closed record set by name shows a message.
  BOOL GetCollect(const ItemKey& field, CString& value) const;

  /// Only for long fields. The first piece of an edit replaces the value.
  BOOL AppendChunk(const FieldPtr& field, const void* data, UINT size);
  BOOL AppendChunk(const ItemKey& field, const void* data, UINT size);
  BOOL AppendChunk(const ItemKey& field, const char* file);
  /// Copies the whole of a long binary value, for which `buffer` must have `GetFieldActualSize` bytes.
  BOOL GetChunk(const FieldPtr& field, void* buffer) const;
  BOOL GetChunk(const ItemKey& field, void* buffer) const;
  /// The field holds the bytes of a BMP file. A failure leaves the bitmap as it was.
  BOOL GetChunk(const ItemKey& field, CBitmap& bitmap) const;
  /// The bitmap's handle would be taken for a buffer.
  BOOL GetChunk(const FieldPtr& field, CBitmap& bitmap) const = delete;

  // These keep index 0 from being taken for a null field.
  BOOL AppendChunk(long index, const void* data, UINT size) { return AppendChunk(ItemKey(index), data, size); }
  BOOL GetChunk(long index, void* buffer) const { return GetChunk(ItemKey(index), buffer); }
  BOOL GetChunk(long index, CBitmap& bitmap) const { return GetChunk(ItemKey(index), bitmap); }

 protected:
  void Release();

 private:
  long CountByWalking();
  BOOL KeepIfFound();
  FieldPtr LongField(const ItemKey& field) const;
  BOOL Write(const ItemKey& field, const _variant_t& value, std::initializer_list<DataTypeEnum> fitting);
  template <class T>
  BOOL Read(const ItemKey& field, T& value, T (*convert)(const _variant_t&)) const;
  template <class T>
  BOOL ReadStrictly(const ItemKey& field, T& value, std::optional<T> (*convert)(const _variant_t&)) const;

  CAdoConnection* connection_;
  _RecordsetPtr recordset_;
  CString sql_;
  CString criteria_;
  SearchDirectionEnum direction_ = adSearchForward;
  _variant_t bookmark_;
};

}  // namespace dqv
