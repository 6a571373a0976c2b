#include "dqv/model/layerinfo.h"

#include <cstring>

namespace dqv {

int CLayerInfo::DelHotspotObjByID(const CString& id) {
  return m_hotspotList.RemoveAt(m_hotspotList.IndexOf([&](const SHotspotInfo& spot) { return spot.sLayerId == id; }));
}

int CLayerInfo::IndexOfChannel(std::string_view id) const {
  return m_chList.IndexOf([&](const SDevChannelInfo& channel) {
    return id == std::string_view(channel.szChId, strnlen(channel.szChId, sizeof channel.szChId));
  });
}

int CLayerInfo::IndexOfHotspot(const CString& id) const {
  return m_hotspotList.IndexOf([&](const SHotspotInfo& spot) { return spot.sSelId == id; });
}

}  // namespace dqv
