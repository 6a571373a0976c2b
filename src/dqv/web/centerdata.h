#pragma once

#include "dqv/platform/base/cstring.h"

namespace dqv {

class CQvDataInfo;

/// Imports groups, cars and recorders from a web platform. It only adds: a record whose id is in the store stays as it
/// is. Belongs to the thread that owns the store.
class DQV_API CCenterData {
 public:
  /// Not owned.
  virtual void SetData(CQvDataInfo* store) { store_ = store; }
  /// Blocks for a few requests to `server`, a host with an optional port. 1 when every step passed. A step that fails
  /// adds nothing, and the others run all the same. Missing memory fails a step too, with a trace line, but keeps what
  /// the step had added. 0 at once without a store.
  virtual int LoadData(const CString& /*server*/, const CString& /*user*/, const CString& /*password*/) { return 0; }
  /// Neither platform takes anything back, so this answers 0.
  virtual int SaveData(const CString& /*server*/) { return 0; }
  virtual ~CCenterData() = default;

 protected:
  CCenterData() = default;
  CQvDataInfo* Store() const { return store_; }

 private:
  CQvDataInfo* store_ = nullptr;
};

/// The older platform, which answers with whole tables.
class DQV_API CCenterDataWeb2 : public CCenterData {
 public:
  int LoadData(const CString& server, const CString& user, const CString& password) override;
};

/// The newer platform, which yields one group, one car and one recorder for each load. A reply holds one record, and
/// one of 102,400 bytes or more is refused.
class DQV_API CCenterDataWeb4 : public CCenterData {
 public:
  int LoadData(const CString& server, const CString& user, const CString& password) override;

 private:
  CString token_;  ///< Of the latest login that succeeded.
};

class DQV_API CCenterDataFactory {
 public:
  /// A source of the kind "Web2" or "Web4", which the caller deletes. Null for any other text, and when the memory is
  /// missing.
  static CCenterData* Create(const CString& kind);
};

}  // namespace dqv
