#include "dqv/device/hddformat.h"

#include "dqv/platform/base/trace.h"

namespace dqv {

int CHddFormat::FormatOpen(SDataDeviceInfo* record) {
  if (record == nullptr || record->pDvrHandle == nullptr) return 0;
  return disk_.FormatOpen(kDiskInRecorder, record->pDvrHandle, nullptr);
}

int CHddFormat::FormatOpen(SDataFileDvrGroupItem* item) {
  return item != nullptr ? disk_.FormatOpen(kDiskLocal, nullptr, item->sData) : 0;
}

ESearchingState CHddFormat::GetFormatProcess(int& progress) {
  const int state = disk_.GetFormatProcess(progress);
  if (state == kTaskFailed) return ESearchingState_Failed;
  if (state == kTaskFinished) return ESearchingState_Finished;
  if (state != kTaskRunning) DebugTrace("\n Qv_SearchDay: 未知返回命令 %d  "_ansi, state);
  return ESearchingState_Running;
}

}  // namespace dqv
