/*
 * Wraps an ADO record set, opened on a connection that it does not own, and reports failures by
 * return value and trace line. `Open` keeps its SQL so that a call without one can run it again.
 * Most other methods pass a single call to `recordset_` through `Guarded`. The searches share
 * state: `Find` keeps the criteria and, on success, the direction and a bookmark, and `FindNext`
 * goes on from there. `GetBookmark` writes that same bookmark.
 */
#include "dqv/db/adorecordset.h"

#include "dqv/db/internal/guarded.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

// VARIANT_TRUE is -1, not 1, so results made here must be tested for being nonzero and not
// compared with TRUE.
BOOL VariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace

// The connection must outlive its use by `Open` and `GetLastError`. It may be null, in which case
// `Open` gives FALSE but `Load` can still be used.
CAdoRecordSet::CAdoRecordSet(CAdoConnection* connection)
    : connection_(connection), recordset_(std::make_shared<ado::Recordset>()) {}

CAdoRecordSet::~CAdoRecordSet() { Release(); }

// Closes first because the ADO object may be shared, and dropping this pointer alone would leave
// it open for the other holders.
void CAdoRecordSet::Release() {
  Close();
  recordset_ = nullptr;
}

// Assigning the record set it already holds does not close it. A null closes the present one but
// keeps the object, so that `Open` still has something to work on. The argument is returned, which
// may thus differ from what is held.
_RecordsetPtr CAdoRecordSet::operator=(const _RecordsetPtr& recordset) {
  if (recordset != recordset_) Close();
  if (recordset) recordset_ = recordset;
  return recordset;
}

CString CAdoRecordSet::GetLastError() const { return connection_ != nullptr ? connection_->GetLastErrorText() : ""; }

BOOL CAdoRecordSet::Open(const char* source, long options, CursorTypeEnum cursorType, LockTypeEnum lockType) {
  if (!CString(source).IsEmpty()) sql_ = source;
  // These cases give FALSE without a trace, and leave a record set that is already open as it is.
  if (connection_ == nullptr || !recordset_ || sql_.IsEmpty()) return FALSE;
  Close();
  const BOOL hasRun = Guarded(
      {"打开记录集", ""}, [&] { recordset_->Open(sql_, connection_->GetConnection(), cursorType, lockType, options); });
  // Adds the driver's own description to the line that the guarded call has traced.
  if (!hasRun) WriteTrace(GetLastError() + "\r\n");
  return hasRun;
}

void CAdoRecordSet::Close() {
  if (recordset_ && IsOpen()) Guarded({"关闭记录集", ""}, [&] { recordset_->Close(); });
}

BOOL CAdoRecordSet::IsOpen() const {
  return Guarded({"IsOpen", "方法"}, false, [&] { return (recordset_->GetState() & adStateOpen) != 0; });
}

long CAdoRecordSet::GetState() const {
  return Guarded("GetState", -1, [&] { return recordset_->GetState(); });
}

BOOL CAdoRecordSet::Requery(long /*options*/) {
  return Guarded("Requery", [&] { recordset_->Requery(); });
}

BOOL CAdoRecordSet::Resync(AffectEnum records, ResyncEnum values) {
  return Guarded("Resync", [&] { recordset_->Resync(records, values); });
}

BOOL CAdoRecordSet::Cancel() {
  return Guarded({"Cancel", ""}, [&] { recordset_->Cancel(); });
}

BOOL CAdoRecordSet::Save(const char* file, PersistFormatEnum format) {
  return Guarded({"Save", " "}, [&] { recordset_->Save(file, format); });
}

// Reads the file without a connection. `sql_` stays as it was, so a later `Open` without a source
// runs the last SQL and not this file.
BOOL CAdoRecordSet::Load(const char* file) {
  Close();
  return Guarded({"Load", " "},
                 [&] { recordset_->Open(file, nullptr, adOpenForwardOnly, adLockOptimistic, adCmdFile); });
}

// The clone is made before the assignment closes what `target` held, so a failure leaves `target`
// untouched. `target` keeps its own connection pointer.
BOOL CAdoRecordSet::Clone(CAdoRecordSet& target) {
  return Guarded("Clone", [&] { target = recordset_->Clone(adLockUnspecified); });
}

BOOL CAdoRecordSet::AddNew() {
  return Guarded("AddNew", [&] { recordset_->AddNew(); });
}

BOOL CAdoRecordSet::Update() {
  if (Guarded("Update", [&] { recordset_->Update(); })) return TRUE;
  // In ADO, moving off a record that is being edited updates it implicitly, so an edit left
  // pending would be tried again by the next move. The result stays FALSE even when the cancelling
  // works.
  CancelUpdate();
  return FALSE;
}

// Having nothing to cancel counts as success and makes no call.
BOOL CAdoRecordSet::CancelUpdate() {
  return GetEditMode() == adEditNone || Guarded("CancelUpdate", [&] { recordset_->CancelUpdate(); });
}

BOOL CAdoRecordSet::Delete(AffectEnum records) {
  return Guarded({"Delete", ""}, [&] { recordset_->Delete(records); });
}

BOOL CAdoRecordSet::UpdateBatch(AffectEnum records) {
  return Guarded("UpdateBatch", [&] { recordset_->UpdateBatch(records); });
}

BOOL CAdoRecordSet::CancelBatch(AffectEnum records) {
  return Guarded({"CancelBatch", " "}, [&] { recordset_->CancelBatch(records); });
}

EditModeEnum CAdoRecordSet::GetEditMode() const {
  return Guarded("GetEditMode", adEditNone, [&] { return recordset_->GetEditMode(); });
}

long CAdoRecordSet::GetStatus() const {
  return Guarded("GetStatus", -1, [&] { return recordset_->GetStatus(); });
}

BOOL CAdoRecordSet::RecordBinding(CADORecordBinding& record) {
  return Guarded("RecordBinding", [&] { recordset_->BindToRecordset(record); });
}

BOOL CAdoRecordSet::AddNew(CADORecordBinding& record) {
  return Guarded("AddNew", [&] { recordset_->AddNew(record); });
}

BOOL CAdoRecordSet::MoveFirst() {
  return Guarded("MoveFirst", [&] { recordset_->MoveFirst(); });
}

BOOL CAdoRecordSet::MoveLast() {
  return Guarded("MoveLast", [&] { recordset_->MoveLast(); });
}

BOOL CAdoRecordSet::MovePrevious() {
  return Guarded("MovePrevious", [&] { recordset_->MovePrevious(); });
}

BOOL CAdoRecordSet::MoveNext() {
  return Guarded("MoveNext", [&] { recordset_->MoveNext(); });
}

BOOL CAdoRecordSet::Move(long records, const _variant_t& start) {
  return Guarded("Move", [&] { recordset_->Move(records, start); });
}

BOOL CAdoRecordSet::IsBOF() const {
  return Guarded("IsBOF", FALSE, [&] { return VariantBool(recordset_->GetBOF()); });
}

// FALSE also stands for a failure, so a loop that runs to the end should stop as well when
// `MoveNext` gives FALSE.
BOOL CAdoRecordSet::IsEOF() const {
  return Guarded("IsEOF", FALSE, [&] { return VariantBool(recordset_->GetEOF()); });
}

long CAdoRecordSet::GetRecordCount() {
  return Guarded("GetRecordCount", -1, [&] {
    const long count = recordset_->GetRecordCount();
    // ADO answers -1 when the cursor cannot tell the number, and then the records are counted one
    // by one.
    return count >= 0 ? count : CountByWalking();
  });
}

// Visits every record, so it takes time in proportion to their number. An exception on the way
// ends in the guard of `GetRecordCount`, which then gives -1.
long CAdoRecordSet::CountByWalking() {
  const long position = recordset_->GetAbsolutePosition();
  long count = 0;
  for (recordset_->Move(0, int{adBookmarkFirst}); !recordset_->GetEOF(); recordset_->MoveNext()) ++count;
  // The walk has left the cursor behind the last record. This call has a guard of its own, so a
  // cursor that cannot go back costs the position but not the count.
  SetAbsolutePosition(static_cast<int>(position));
  return count;
}

long CAdoRecordSet::GetPageCount() const {
  return Guarded("GetPageCount", -1, [&] { return recordset_->GetPageCount(); });
}

long CAdoRecordSet::GetPageSize() const {
  return Guarded("GetPageSize", -1, [&] { return recordset_->GetPageSize(); });
}

long CAdoRecordSet::GetAbsolutePage() const {
  return Guarded("GetAbsolutePage", -1, [&] { return recordset_->GetAbsolutePage(); });
}

BOOL CAdoRecordSet::SetAbsolutePage(int page) {
  return Guarded("SetAbsolutePage", [&] { recordset_->PutAbsolutePage(page); });
}

long CAdoRecordSet::GetAbsolutePosition() const {
  return Guarded("GetAbsolutePosition", -1, [&] { return recordset_->GetAbsolutePosition(); });
}

BOOL CAdoRecordSet::SetAbsolutePosition(int position) {
  return Guarded("SetAbsolutePosition", [&] { recordset_->PutAbsolutePosition(position); });
}

// Besides returning the bookmark it stores it, so a call between two searches changes where
// `FindNext` goes on. On a closed record set it gives the mark of the first record without a trace
// and stores nothing.
_variant_t CAdoRecordSet::GetBookmark() {
  const _variant_t first = int{adBookmarkFirst};
  return IsOpen() ? Guarded("GetBookmark", first, [&] { return bookmark_ = recordset_->GetBookmark(); }) : first;
}

// A closed record set or an empty bookmark gives FALSE before any ADO call, hence without a trace
// line.
BOOL CAdoRecordSet::SetBookmark(const _variant_t& bookmark) {
  return IsOpen() && !bookmark.IsEmptyOrNull() && Guarded("SetBookmark", [&] { recordset_->PutBookmark(bookmark); });
}

BOOL CAdoRecordSet::SetFilter(const char* filter) {
  return Guarded("SetFilter", [&] { recordset_->PutFilter(filter); });
}

BOOL CAdoRecordSet::SetSort(const char* sort) {
  return Guarded("SetSort", [&] { recordset_->PutSort(sort); });
}

// The search skips no record, so the current one can match. The criteria are kept even when
// nothing is found, the direction and the bookmark only after a match.
BOOL CAdoRecordSet::Find(const char* criteria, SearchDirectionEnum direction) {
  if (!CString(criteria).IsEmpty()) criteria_ = criteria;
  if (criteria_.IsEmpty()) return FALSE;
  if (!Guarded("Find", [&] { recordset_->Find(criteria_, 0, direction, ""); }) || !KeepIfFound()) return FALSE;
  direction_ = direction;
  return TRUE;
}

BOOL CAdoRecordSet::FindNext() {
  if (criteria_.IsEmpty()) return FALSE;
  // Skips one record from the last match, or it would find the same one again. If records 2 and 5
  // match, `Find` stops at 2, and this starts at 3 and stops at 5, even if the cursor was moved in
  // between.
  return Guarded("FindNext", [&] { recordset_->Find(criteria_, 1, direction_, bookmark_); }) && KeepIfFound();
}

// A search without a match leaves the cursor past the end, or before the beginning when it ran
// backward, so both are tested. `GetBookmark` is called only for the bookmark it stores.
BOOL CAdoRecordSet::KeepIfFound() {
  if (IsEOF() || IsBOF()) return FALSE;
  GetBookmark();
  return TRUE;
}

long CAdoRecordSet::GetMaxRecordCount() const {
  return Guarded("GetMaxRecordCount", -1, [&] { return recordset_->GetMaxRecords(); });
}

// In ADO the limit applies to the next opening, so set it while the record set is closed; 0 means
// no limit.
BOOL CAdoRecordSet::SetMaxRecordCount(long count) {
  return Guarded("SetMaxRecordCount", [&] { recordset_->PutMaxRecords(count); });
}

CursorLocationEnum CAdoRecordSet::GetCursorLocation() const {
  return Guarded("GetCursorLocation", adUseNone, [&] { return recordset_->GetCursorLocation(); });
}

// In ADO the location takes effect when the record set is opened, so set it before `Open`.
BOOL CAdoRecordSet::SetCursorLocation(CursorLocationEnum location) {
  return Guarded("PutCursorLocation", [&] { recordset_->PutCursorLocation(location); });
}

CursorTypeEnum CAdoRecordSet::GetCursorType() const {
  return Guarded("GetCursorType", adOpenUnspecified, [&] { return recordset_->GetCursorType(); });
}

BOOL CAdoRecordSet::SetCursorType(CursorTypeEnum type) {
  return Guarded("SetCursorType", [&] { recordset_->PutCursorType(type); });
}

BOOL CAdoRecordSet::SetCacheSize(long size) {
  return Guarded({"SetCacheSize", "方法"}, [&] { recordset_->PutCacheSize(size); });
}

// FALSE means either that the cursor lacks the feature or that asking failed; only the failure
// leaves a trace line.
BOOL CAdoRecordSet::Supports(CursorOptionEnum option) const {
  return Guarded({"Supports", "方法"}, FALSE, [&] { return VariantBool(recordset_->Supports(option)); });
}

}  // namespace dqv
