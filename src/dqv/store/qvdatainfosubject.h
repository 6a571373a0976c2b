#pragma once

#include "dqv/core/observerlist.h"
#include "dqv/model/qvdatatype.h"
#include "dqv/platform/base/cstring.h"

namespace dqv {

/// Hears of changes to the central store. The id is the record's key, or empty when a whole table is meant.
class DQV_API CQvDataInfoObserver {
 public:
  /// After a change. The answer is not used.
  virtual int DataChange(EQvDataType /*type*/, EQvDataCmdType /*command*/, CString /*id*/) { return 0; }
  /// Before a change; 0 refuses it.
  virtual int DataChangeBefore(EQvDataType /*type*/, EQvDataCmdType /*command*/, CString /*id*/) { return 1; }
  virtual ~CQvDataInfoObserver() = default;
};

/// Observers are not owned and must stay alive while they are listed. They may add and remove observers while they are
/// told. Belongs to one thread.
class DQV_API CQvDataInfoSubject {
 public:
  /// 1, or 0 for null. An observer that is added twice is told twice.
  int AddObject(CQvDataInfoObserver* observer) { return observers_.Add(observer); }
  /// Removes every entry of the observer. Always returns 0.
  int DelObject(CQvDataInfoObserver* observer);

  /// 0 as soon as one observer refuses; those behind it are not asked.
  int DataChangeBefore(EQvDataType type, EQvDataCmdType command, const CString& id);
  /// Always returns 1.
  int DataChange(EQvDataType type, EQvDataCmdType command, const CString& id);

 private:
  ObserverList<CQvDataInfoObserver> observers_;
};

}  // namespace dqv
