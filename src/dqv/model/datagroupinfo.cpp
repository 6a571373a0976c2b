/*
 * Resets group records and stores copies, first turning negative types into 0, the only type that
 * is saved.
 */
#include "dqv/model/datagroupinfo.h"

namespace dqv {

void CDataGroupInfo::InitData(SDataGroupInfo& group) {
  group = {};
  group.dataType = EQvDataType_Group;
}

SDataGroupInfo* CDataGroupInfo::AddData(SDataGroupInfo& group) {
  if (group.type < 0) group.type = 0;
  SDataGroupInfo* stored = Store(group);
  return group.sId.IsEmpty() ? nullptr : stored;
}

}  // namespace dqv
