#include "dqv/store/qvdatainfosubject.h"

namespace dqv {

int CQvDataInfoSubject::DelObject(CQvDataInfoObserver* observer) {
  observers_.Remove(observer);
  return 0;
}

// Both keep a copy of the id, which may be the key of a record that an observer deletes.

int CQvDataInfoSubject::DataChangeBefore(EQvDataType type, EQvDataCmdType command, const CString& id) {
  return observers_.AllAgree([=](CQvDataInfoObserver& to) { return to.DataChangeBefore(type, command, id) != 0; });
}

int CQvDataInfoSubject::DataChange(EQvDataType type, EQvDataCmdType command, const CString& id) {
  observers_.TellAll([=](CQvDataInfoObserver& to) { to.DataChange(type, command, id); });
  return 1;
}

}  // namespace dqv
