/*
 * Builds and splits channel ids. A recorder's key may contain '_' itself, so "A_1_3" splits into
 * "A_1" and 3.
 */
#include "dqv/model/datachannelinfo.h"

#include "dqv/platform/base/internal/text.h"

namespace dqv {

CString CDataChannelInfo::SetId(const CString& dvrId, int channel) { return Formatted("%s_%d", dvrId, channel); }

int CDataChannelInfo::GetId(const CString& sId, CString& dvrId, int& channel) {
  const int separator = sId.ReverseFind('_');
  if (separator <= 0) return 0;
  channel = ToInt(sId.Mid(separator + 1));
  dvrId = sId.Left(separator);
  return 1;
}

}  // namespace dqv
