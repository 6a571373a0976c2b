#pragma once

#include "dqv/model/basedatainfo.h"

namespace dqv {

struct SDataDeviceInfo;

/// A vehicle. Its parent is its group.
struct SDataCarInfo : SBaseDataInfo {
  int type = -1;
  int extra = 0;  ///< Not 0 for an automatic car, which is not saved while it stands under the automatic group.
  /// Both are kept current by `CDataDeviceInfo`.
  int dvrCount = 0;
  SDataDeviceInfo* mainDvr = nullptr;
};

class DQV_API CDataCarInfo : public CBaseDataInfo<SDataCarInfo> {
 public:
  static void InitData(SDataCarInfo& car);

  /// Stores a copy. Null when the key is taken, and also for an empty key, although that car is stored under its
  /// number.
  SDataCarInfo* AddData(SDataCarInfo& car);

 private:
  using CBaseDataInfo::AddData;
};

}  // namespace dqv
