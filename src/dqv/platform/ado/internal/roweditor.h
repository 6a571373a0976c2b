#pragma once

#include <memory>
#include <vector>

#include "dqv/platform/ado/internal/cursor.h"

namespace dqv::ado {

class BaseTable;

/// The inside of an open record set: a cursor, and the edit of its current row. An edit reaches the shared rows with
/// `Update`, and the database either then or, in batch mode, with `UpdateBatch`. What the database refuses stays
/// pending.
class RowEditor {
 public:
  /// Without a table, changes stay in memory.
  RowEditor(std::shared_ptr<Rowset> rowset, std::shared_ptr<BaseTable> table, LockTypeEnum lock);

  /// A new view of the same rows.
  std::unique_ptr<RowEditor> Clone(LockTypeEnum lock) const;

  const Rowset& Rows() const { return *rowset_; }
  Cursor& GetCursor() {
    cursor_.Refresh();
    return cursor_;
  }
  bool HasTable() const { return table_ != nullptr; }
  bool IsBatch() const { return lock_ == adLockBatchOptimistic; }
  bool IsWritable() const;
  /// A row that is being added is not among the cursor's rows yet.
  bool IsAdding() const { return mode_ == adEditAdd; }
  bool IsEditing() const { return mode_ != adEditNone; }
  EditModeEnum EditMode();
  long Status();
  /// Throws unless the cursor is on a row that still exists.
  std::size_t CurrentNumber();

  /// Good until the next call that changes anything.
  const _variant_t& Value(std::size_t column);
  void Put(std::size_t column, _variant_t value);
  /// The first piece of an edit replaces the value, and the following ones add to it.
  void AppendChunk(std::size_t column, std::string_view bytes);

  void AddNew();
  /// Does nothing when no edit is in progress.
  void Update();
  void CancelUpdate();
  void Delete(AffectEnum records);

  // These go on after a row that fails, and throw the first failure at the end.
  void UpdateBatch(AffectEnum records);
  void CancelBatch(AffectEnum records);
  void Resync(AffectEnum records, ResyncEnum values);

 private:
  void BeginEdit(std::size_t column);
  void RequireWritable() const;
  void ForEachRow(AffectEnum records, const std::function<void(Row&)>& work);
  void Insert();
  void Modify(Row& row);
  void Remove(Row& row);
  void Flush(Row& row);

  std::shared_ptr<Rowset> rowset_;
  std::shared_ptr<BaseTable> table_;
  LockTypeEnum lock_;
  Cursor cursor_;
  EditModeEnum mode_ = adEditNone;
  Values edit_;
  std::vector<std::size_t> appendedColumns_;
};

}  // namespace dqv::ado
