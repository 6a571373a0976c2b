#pragma once

#include "dqv/hub/dvrhub.h"
#include "dqv/model/datadeviceinfo.h"
#include "dqv/model/datafiledvrgroup.h"

namespace dqv {

enum ESearchingState {
  ESearchingState_Failed = 0,
  ESearchingState_Running = 1,
  ESearchingState_Finished = 2,
};

/// Formats one recorder disk: open, start, poll until it is no longer running, close. The results are the provider's.
/// Belongs to one thread.
class DQV_API CHddFormat {
 public:
  /// The disk in a recorder, which the recorder manager must hold until `FormatClose`. 0 for one that it never held.
  int FormatOpen(SDataDeviceInfo* record);
  /// A recorder's disk that is attached to this computer, at the item's path.
  int FormatOpen(SDataFileDvrGroupItem* item);

  int FormatStart() { return disk_.FormatStart(); }
  int FormatStop() { return disk_.FormatStop(); }
  int FormatClose() { return disk_.FormatClose(); }
  ESearchingState GetFormatProcess(int& progress);

 private:
  CNetSearchFile disk_;
};

}  // namespace dqv
