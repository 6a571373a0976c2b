#pragma once

#include "dqv/model/basedatainfo.h"

namespace dqv {

/// A group of cars. Its parent is the group above it, or null.
struct SDataGroupInfo : SBaseDataInfo {
  int type = 0;  ///< Only groups of type 0 are saved.
};

class DQV_API CDataGroupInfo : public CBaseDataInfo<SDataGroupInfo> {
 public:
  static void InitData(SDataGroupInfo& group);

  /// Stores a copy, after turning a negative type into 0 in `group` itself. Null when the key is taken, and also for an
  /// empty key, although that group is stored under its number.
  SDataGroupInfo* AddData(SDataGroupInfo& group);

  /// Has nothing to do, since groups are saved with the central data file.
  int WriteData(const CString& /*path*/) const { return 1; }

 private:
  using CBaseDataInfo::AddData;
};

}  // namespace dqv
