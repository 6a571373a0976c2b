#pragma once

#include "dqv/model/basedatainfo.h"

namespace dqv {

/// An overlay of the electronic map. What the three numbers mean is up to the client.
struct SDataMap2OverlayInfo : SBaseDataInfo {
  int overlay1 = 0;
  int overlay2 = 0;
  int overlay3 = 0;
};

class DQV_API CDataMap2OverlayInfo : public CBaseDataInfo<SDataMap2OverlayInfo> {
 public:
  static void InitData(SDataMap2OverlayInfo& overlay) {
    overlay = {};
    overlay.dataType = EQvDataType_Map2Overlay;
  }

  /// Stores a copy, but answers with the caller's own record. Null when the key is taken.
  SDataMap2OverlayInfo* AddData(SDataMap2OverlayInfo& overlay) { return Store(overlay) ? &overlay : nullptr; }

 private:
  using CBaseDataInfo::AddData;
};

}  // namespace dqv
