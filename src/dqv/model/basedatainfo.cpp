#include "dqv/model/basedatainfo.h"

#include <algorithm>

#include "dqv/platform/base/trace.h"

namespace dqv {

using RecordStore = CBaseDataInfo<SBaseDataInfo>;

RecordStore& RecordStore::operator=(const RecordStore& other) {
  if (takesBaseRecords_ && this != &other) Assign(other, CopyAs<SBaseDataInfo>, CopyObjectsAs<SBaseDataInfo>);
  return *this;
}

void RecordStore::Assign(const RecordStore& other, RecordCopier copy, ObjectCopier copyObjects) {
  const auto lock = Lock();
  Delete();
  std::unordered_map<const SBaseDataInfo*, SBaseDataInfo*> copyOf;
  for (const auto& [key, entry] : other.byKey_) {
    const RecordOwner record = copy(*entry.record);
    if (std::shared_ptr<void> objects = copyObjects(*record, *entry.record)) attachments_[record.get()] = objects;
    byKey_.emplace(key, Entry{record, entry.id});
    copyOf.emplace(entry.record.get(), record.get());
  }
  for (const auto& [id, record] : other.byNumber_) byNumber_.emplace(id, copyOf[record]);
  for (const SBaseDataInfo* record : other.order_) order_.push_back(copyOf[record]);
  nextId_ = other.nextId_;
}

int RecordStore::AddData(const SBaseDataInfo& info) { return takesBaseRecords_ && Insert(CopyAs<SBaseDataInfo>(info)); }

int RecordStore::Insert(RecordOwner record) {
  const auto lock = Lock();
  SBaseDataInfo* stored = record.get();
  stored->id = nextId_;
  if (stored->sId.IsEmpty()) stored->sId = std::to_string(nextId_);
  if (stored->name.IsEmpty()) stored->name = stored->sId;
  // A table is mostly filled in the order of its keys, as a saved file lists them, so the end is tried first.
  const auto hint =
      !byKey_.empty() && std::prev(byKey_.end())->first < stored->sId ? byKey_.end() : byKey_.lower_bound(stored->sId);
  const bool isTaken = hint != byKey_.end() && hint->first == stored->sId;
  if (GetData(stored->sId) != nullptr || isTaken) {
    DebugTrace("\n\rCMS_Clent_error: the same sid");
    return 0;
  }
  byKey_.emplace_hint(hint, stored->sId, Entry{std::move(record), nextId_});
  byNumber_.emplace(nextId_++, stored);
  order_.push_back(stored);
  return 1;
}

int RecordStore::DeleteData(CString sId) {
  const auto found = byKey_.find(sId);
  if (GetData(sId) == nullptr || found == byKey_.end()) return 0;
  const long id = found->second.id;
  if (IsFoundByNumber(found->second)) DeleteDataSetId(id);
  DeleteDataSetVector(id, sId);
  DeleteDataSet(sId);
  return 1;
}

bool RecordStore::IsFoundByNumber(const Entry& entry) const {
  const auto found = byNumber_.find(entry.id);
  return found != byNumber_.end() && found->second == entry.record.get();
}

int RecordStore::DeleteDataSetId(long id) { return byNumber_.erase(id) != 0; }

int RecordStore::DeleteDataSetVector(long /*id*/, CString sId) { return std::erase(order_, Find(sId)) != 0; }

int RecordStore::DeleteDataSet(const CString& sId) {
  const auto lock = Lock();
  const auto found = byKey_.find(sId);
  if (found == byKey_.end()) return 0;
  attachments_.erase(found->second.record.get());
  byKey_.erase(found);
  return 1;
}

void RecordStore::Delete() {
  const auto lock = Lock();
  order_.clear();
  byNumber_.clear();
  attachments_.clear();
  byKey_.clear();
  Init();
}

SBaseDataInfo* RecordStore::GetData(long id) {
  const auto found = byNumber_.find(id);
  return found == byNumber_.end() ? nullptr : found->second;
}

SBaseDataInfo* RecordStore::GetData(CString sId) { return Find(sId); }

SBaseDataInfo* RecordStore::Find(const CString& sId) const {
  // A table that is filled in the order of its keys asks mostly for a key beyond its last. The map is ordered by the
  // same comparison, so this never misses a stored key.
  if (byKey_.empty() || std::prev(byKey_.end())->first < sId) return nullptr;
  const auto found = byKey_.find(sId);
  return found == byKey_.end() ? nullptr : found->second.record.get();
}

SBaseDataInfo* RecordStore::GetDataByIndex(long index) const {
  return index >= 0 && index < GetCount() ? order_[index] : nullptr;
}

std::vector<CString> RecordStore::GetKeys() const {
  std::vector<CString> keys;
  keys.reserve(order_.size());
  for (const SBaseDataInfo* record : order_) keys.push_back(record->sId);
  return keys;
}

void RecordStore::ReadFile(CFile* file) {
  Init();
  try {
    std::int32_t count = 0;
    if (file == nullptr || file->Read(&count, sizeof count) != sizeof count) return;
    for (; count > 0 && file->GetPosition() < file->GetLength() && ReadRecord(file); --count) {
    }
  } catch (...) {
    // The records read so far stay.
  }
}

bool RecordStore::ReadRecord(CFile* file) {
  SBaseDataInfo info;
  const std::uint64_t start = file->GetPosition();
  Read(file, info);
  if (file->GetPosition() == start) return false;
  AddData(info);
  return true;
}

}  // namespace dqv
