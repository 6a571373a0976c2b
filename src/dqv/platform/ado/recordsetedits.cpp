/*
 * Reads and changes fields of the current record and hands edits to the row editor, which keeps
 * their state. `Arrive` follows the calls that may change what the current record holds, and
 * refills the bound record. `PutCollect` and `Delete` leave the bound record alone.
 */
#include "dqv/platform/ado/internal/roweditor.h"
#include "dqv/platform/ado/recordset.h"

namespace dqv::ado {

const _variant_t& Recordset::GetCollect(const ItemKey& field) const {
  RowEditor& editor = Editor();
  return editor.Value(editor.Rows().ColumnAt(field));
}

void Recordset::PutCollect(const ItemKey& field, _variant_t value) {
  RowEditor& editor = Editor();
  editor.Put(editor.Rows().ColumnAt(field), std::move(value));
}

DataTypeEnum Recordset::GetFieldType(const ItemKey& field) const {
  const Rowset& rowset = Editor().Rows();
  return rowset.columns[rowset.ColumnAt(field)].type;
}

EditModeEnum Recordset::GetEditMode() const { return Editor().EditMode(); }

long Recordset::GetStatus() const { return Editor().Status(); }

void Recordset::AddNew() {
  Editor().AddNew();
  // While a row is being added this resets the chunk place but stores nothing in the bound record.
  Arrive();
}

void Recordset::Update() {
  Editor().Update();
  Arrive();
}

void Recordset::CancelUpdate() {
  Editor().CancelUpdate();
  Arrive();
}

void Recordset::Delete(AffectEnum records) { Editor().Delete(records); }

void Recordset::UpdateBatch(AffectEnum records) {
  Editor().UpdateBatch(records);
  Arrive();
}

void Recordset::CancelBatch(AffectEnum records) {
  Editor().CancelBatch(records);
  Arrive();
}

void Recordset::Resync(AffectEnum records, ResyncEnum values) {
  Editor().Resync(records, values);
  Arrive();
}

void Recordset::BindToRecordset(CADORecordBinding& record) {
  // The earlier binding ends even if a check below throws.
  boundRecord_.reset();
  const Rowset& rowset = Editor().Rows();
  // The results are dropped. The look-up makes a bad key fail now and not on a later move.
  for (const BoundField& bound : record.GetBoundFields()) rowset.ColumnAt(bound.Key());
  boundRecord_ = record.Watch();
  Arrive();
}

void Recordset::AddNew(CADORecordBinding& record) {
  RowEditor& editor = Editor();
  // Stays outside the `try`, so that a failure here cancels no edit that was pending before.
  editor.AddNew();
  try {
    for (const BoundField& bound : record.GetBoundFields()) {
      if (bound.isWritten) PutCollect(bound.Key(), bound.Load());
    }
    editor.Update();
  } catch (const _com_error&) {
    editor.CancelUpdate();
    throw;
  }
  Arrive();
}

}  // namespace dqv::ado
