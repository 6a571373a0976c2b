#pragma once

#include "dqv/model/datadeviceinfo.h"
#include "dqv/model/owninglist.h"
#include "dqv/platform/base/geometry.h"

namespace dqv {

inline constexpr CRect kDefaultMarkArea{0, 0, 45, 45};

/// A channel placed on a map, with a copy of its recorder as it was then. `sId` is the recorder's key, and `name` the
/// channel's name.
struct SDevChannelInfo : SDataDeviceInfo {
  int nOrder = -1;  ///< Of the channels of a layer that share this number, only the first is saved.
  int nChannel = -1;
  CPoint ptOffset;
  CRect rcArea = kDefaultMarkArea;
  char szDisplayName[64] = {};
  char szChId[64] = {};  ///< The id of the placement.
  int nExtra = 0;        ///< The client's own; not saved.
};

/// A named area of a layer.
struct SHotspotInfo {
  int nOrder = -1;  ///< Of the hotspots of a layer that share this number, only the first is saved.
  CPoint ptOffset;
  CRect rcArea = kDefaultMarkArea;
  CString sLayerId;
  CString sHotspotName;
  CString sSelId;
};

using CDevChList = COwningList<SDevChannelInfo>;
using CHotspotList = COwningList<SHotspotInfo>;

/// One layer of the electronic map. It has no lock. Ids are compared exactly, and the first match counts.
class DQV_API CLayerInfo {
 public:
  /// By `szChId`.
  int DelChObjByID(const CString& id) { return m_chList.RemoveAt(IndexOfChannel(id)); }
  /// By `sLayerId`, unlike every other search for a hotspot.
  int DelHotspotObjByID(const CString& id);
  /// By `sSelId`; null when there is none.
  SHotspotInfo* GetHotspotInfoByID(const CString& id) { return m_hotspotList[IndexOfHotspot(id)]; }

  /// By `szChId` and by `sSelId`; -1 when there is none.
  int IndexOfChannel(std::string_view id) const;
  int IndexOfHotspot(const CString& id) const;

  CString m_sName;
  CString m_sPath;
  CRect m_rcRect;
  double m_dZoom = 0;
  CPoint m_ptStartPos;
  CString m_sExtra;  ///< The client's own; not saved.
  CString m_sId;
  CDevChList m_chList;
  CHotspotList m_hotspotList;
};

}  // namespace dqv
