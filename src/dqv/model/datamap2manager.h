#pragma once

#include "dqv/platform/base/cstring.h"

namespace dqv {

class CQvDataInfo;

/// The two settings that the map file keeps beside the layers. The client keeps both up to date.
class DQV_API CDataMap2Manager {
 public:
  /// Save and load the whole map of a central store, and so are defined with it. Reading appends to its layers.
  static int WriteFile(const CString& path, CQvDataInfo* store);
  static int ReadFile(const CString& path, CQvDataInfo* store);

  int m_nLock = 0;
  CString m_sLast;  ///< The id of the layer that becomes current after reading.
};

}  // namespace dqv
