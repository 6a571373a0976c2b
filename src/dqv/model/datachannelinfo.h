#pragma once

#include "dqv/model/basedatainfo.h"

namespace dqv {

/// One channel of a recorder, keyed by its channel id.
struct SDataChannelInfo : SBaseDataInfo {};

class DQV_API CDataChannelInfo : public CBaseDataInfo<SDataChannelInfo> {
 public:
  /// The channel id: the recorder's key, '_' and the channel, counted from 0.
  static CString SetId(const CString& dvrId, int channel);
  /// Splits at the last '_'. 0, with both outputs unchanged, when no recorder stands before one.
  static int GetId(const CString& sId, CString& dvrId, int& channel);
};

}  // namespace dqv
