#pragma once

#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "dqv/model/qvdatatype.h"
#include "dqv/platform/base/file.h"

namespace dqv {

/// The first base of every record.
struct SBaseDataInfo {
  LONG id = -1;  ///< Given by the store.
  CString sId;   ///< The key. Changing it in a stored record does not move the record to the new key.
  CString name;
  int dataType = EQvDataType_None;
  /// A plain pointer that no store follows or updates: whoever deletes a record deletes or re-points its children
  /// first. A copy, of a record or of a whole table, names the same parent.
  SBaseDataInfo* parent = nullptr;
};

/// The objects that a record of type `T` owns through pointers. A copy of a store gives each of its records copies of
/// them, so that it shares none with its source and stays whole when the source is gone. Specialised beside each
/// record type that owns any.
template <class T>
struct RecordObjects {
  /// Points `copy` at copies of what `original` owns, and hands them to the copy's store; null when there are none.
  static std::shared_ptr<void> CopyFor(T& /*copy*/, const T& /*original*/) { return nullptr; }
};

/// Walks a store in the order of adding. Adding or deleting a record ends its life.
template <class T>
class RecordIterator {
 public:
  using value_type = T;
  using difference_type = std::ptrdiff_t;

  RecordIterator() = default;
  explicit RecordIterator(SBaseDataInfo* const* position) : position_(position) {}
  bool operator==(const RecordIterator&) const = default;

  T& operator*() const { return static_cast<T&>(**position_); }
  RecordIterator& operator++() {
    ++position_;
    return *this;
  }
  RecordIterator operator++(int) { return RecordIterator(position_++); }

 private:
  SBaseDataInfo* const* position_ = nullptr;
};

template <class T>
class CBaseDataInfo;

/// Records by key, by number and in the order of adding. The store owns them, and a record keeps its address until it
/// is deleted. Several threads may read as long as none changes the store; only `Inspect` is safe while one does.
///
/// This is the store of plain base records, and also the base class of every other store. Through it any table can be
/// counted, listed, searched and deleted from, but a table of a richer type refuses records and assignment this way.
template <>
class DQV_API CBaseDataInfo<SBaseDataInfo> {
 public:
  CBaseDataInfo() = default;
  CBaseDataInfo(const CBaseDataInfo& other) { Assign(other, CopyAs<SBaseDataInfo>, CopyObjectsAs<SBaseDataInfo>); }
  CBaseDataInfo& operator=(const CBaseDataInfo& other);
  virtual ~CBaseDataInfo() = default;

  static void InitData(SBaseDataInfo& info) { info = {}; }

  /// Stores a copy under the next number. An empty key becomes that number, and an empty name the key. 0, and nothing
  /// changes, when the key is taken.
  virtual int AddData(const SBaseDataInfo& info);
  virtual int DeleteData(CString sId);

  /// Null when there is no such record.
  virtual SBaseDataInfo* GetData(long id);
  virtual SBaseDataInfo* GetData(CString sId);
  SBaseDataInfo* GetDataByIndex(long index) const;
  /// `GetData` for a constant store, which a table's own `GetData` has no part in.
  SBaseDataInfo* Find(const CString& sId) const;
  long GetCount() const { return static_cast<long>(order_.size()); }
  /// In the order of adding.
  std::vector<CString> GetKeys() const;

  RecordIterator<SBaseDataInfo> begin() const { return IteratorAt<SBaseDataInfo>(0); }
  RecordIterator<SBaseDataInfo> end() const { return IteratorAt<SBaseDataInfo>(GetCount()); }

  /// Restarts the numbering and keeps the records. A number that is then given twice goes on naming the older record.
  void Init() { nextId_ = 0; }
  /// Deletes every record and restarts the numbering.
  void Delete();

  /// Hooks for a table that has a binary image of its records, or a server to load them from. Ours have neither.
  virtual void Write(CFile* /*file*/, const SBaseDataInfo& /*info*/) {}
  virtual void Read(CFile* /*file*/, SBaseDataInfo& /*info*/) {}
  virtual int LoadFormWebServer(unsigned long* /*param*/) { return 0; }
  /// Restarts the numbering, reads a 32-bit count and adds up to that many records through `Read`. The end of the file
  /// ends the reading, and so does a record that takes no bytes, since the count alone would then make records up.
  /// An exception ends the reading and is dropped.
  virtual void ReadFile(CFile* file);

 protected:
  /// Remembers the record's real type for its destruction; it is never shared.
  using RecordOwner = std::shared_ptr<SBaseDataInfo>;
  using RecordCopier = RecordOwner (*)(const SBaseDataInfo&);
  using ObjectCopier = std::shared_ptr<void> (*)(SBaseDataInfo& copy, const SBaseDataInfo& original);

  template <class T>
  static RecordOwner CopyAs(const SBaseDataInfo& record) {
    return std::make_shared<T>(static_cast<const T&>(record));
  }
  template <class T>
  static std::shared_ptr<void> CopyObjectsAs(SBaseDataInfo& copy, const SBaseDataInfo& original) {
    return RecordObjects<T>::CopyFor(static_cast<T&>(copy), static_cast<const T&>(original));
  }

  template <class T>
  RecordIterator<T> IteratorAt(long index) const {
    return RecordIterator<T>(order_.data() + index);
  }

  explicit CBaseDataInfo(bool takesBaseRecords) : takesBaseRecords_(takesBaseRecords) {}

  /// Held while records come and go, to keep `Inspect` out.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(mutex_); }

  int Insert(RecordOwner record);
  void Assign(const CBaseDataInfo& other, RecordCopier copy, ObjectCopier copyObjects);

  /// Makes an object that lives until the stored record is deleted. A copy of the store gets a copy of it only through
  /// `RecordObjects`.
  template <class Object, class... Arguments>
  Object* Attach(const SBaseDataInfo& record, const Arguments&... arguments) {
    const auto object = std::make_shared<Object>(arguments...);
    attachments_[&record] = object;
    return object.get();
  }

  /// The steps of `DeleteData`, in their order. Each answers whether it removed an entry.
  int DeleteDataSetId(long id);
  virtual int DeleteDataSetVector(long id, CString sId);
  int DeleteDataSet(const CString& sId);

 private:
  struct Entry {
    RecordOwner record;
    long id;  ///< Kept here too, because callers overwrite stored records whole.
  };

  /// False, and nothing added, when `Read` took no bytes.
  virtual bool ReadRecord(CFile* file);
  bool IsFoundByNumber(const Entry& entry) const;

  mutable std::recursive_mutex mutex_;
  bool takesBaseRecords_ = true;
  LONG nextId_ = 0;
  std::map<CString, Entry> byKey_;  ///< Hashed, a large table is freed in random order, which is slow.
  std::unordered_map<long, SBaseDataInfo*> byNumber_;
  std::vector<SBaseDataInfo*> order_;
  std::unordered_map<const SBaseDataInfo*, std::shared_ptr<void>> attachments_;
};

/// The same store for records of type `T`.
template <class T>
class DQV_API CBaseDataInfo : public CBaseDataInfo<SBaseDataInfo> {
  using Base = CBaseDataInfo<SBaseDataInfo>;

 public:
  CBaseDataInfo() : Base(false) {}
  CBaseDataInfo(const CBaseDataInfo& other) : Base(false) { Assign(other, CopyAs<T>, CopyObjectsAs<T>); }
  CBaseDataInfo& operator=(const CBaseDataInfo& other) {
    if (this != &other) Assign(other, CopyAs<T>, CopyObjectsAs<T>);
    return *this;
  }

  using Base::AddData;
  virtual int AddData(const T& info) { return Insert(CopyAs<T>(info)); }

  T* GetData(long id) override { return static_cast<T*>(Base::GetData(id)); }
  T* GetData(CString sId) override { return Find(sId); }
  T* GetDataByIndex(long index) const { return static_cast<T*>(Base::GetDataByIndex(index)); }
  T* Find(const CString& sId) const { return static_cast<T*>(Base::Find(sId)); }

  /// Shows the record, if there is one, to a thread that does not own the store. The owner may add and delete records
  /// meanwhile, but must leave alone the fields that `read` looks at.
  template <class Reader>
  void Inspect(const CString& sId, const Reader& read) const {
    const auto lock = Lock();
    if (const T* record = Find(sId)) read(*record);
  }

  RecordIterator<T> begin() const { return IteratorAt<T>(0); }
  RecordIterator<T> end() const { return IteratorAt<T>(GetCount()); }

  using Base::Read;
  using Base::Write;
  virtual void Write(CFile* /*file*/, const T& /*info*/) {}
  virtual void Read(CFile* /*file*/, T& /*info*/) {}

 protected:
  /// `AddData`, answering with the stored record or null.
  T* Store(const T& info) { return AddData(info) ? GetDataByIndex(GetCount() - 1) : nullptr; }

 private:
  bool ReadRecord(CFile* file) override {
    T info{};
    const std::uint64_t start = file->GetPosition();
    Read(file, info);
    if (file->GetPosition() == start) return false;
    AddData(info);
    return true;
  }
};

}  // namespace dqv
