/*
 * Owns the layers of a map, remembers which one is selected, and finds layers by id, hotspot or
 * channel text. The public methods that touch the list hold the lock while they do, and some call
 * one another, so the lock must allow the same thread to take it again. A search without a match
 * gives a negative index, for which the list returns null.
 */
#include "dqv/model/datamap2layerinfo.h"

#include <mutex>
#include <utility>

namespace dqv {

CDataMap2LayerInfo& CDataMap2LayerInfo::operator=(const CDataMap2LayerInfo& other) {
  if (this == &other) return *this;
  // Both locks are taken together, so two threads that assign a pair of tables to each other
  // cannot deadlock.
  const std::scoped_lock lock(m_cs, other.m_cs);
  m_cs.AssertHeld();
  other.m_cs.AssertHeld();
  layers_ = other.layers_;
  m_nCurSelLayerIndex = other.m_nCurSelLayerIndex;
  return *this;
}

int CDataMap2LayerInfo::AddData(CLayerInfo* layer) {
  const CSmartLock lock(&m_cs);
  // A layer taken twice would be deleted twice.
  if (layer == nullptr || layers_.IndexOf([&](const CLayerInfo& held) { return &held == layer; }) < 0) {
    // From here on the table owns the layer, and the caller must not delete it.
    layers_.Adopt(std::unique_ptr<CLayerInfo>(layer));
  }
  return 1;
}

int CDataMap2LayerInfo::GetCount() const {
  const CSmartLock lock(&m_cs);
  return layers_.GetCount();
}

CLayerInfo* CDataMap2LayerInfo::GetAt(int index) {
  const CSmartLock lock(&m_cs);
  return layers_[index];
}

CLayerInfo* CDataMap2LayerInfo::GetDataByIndex(long index) {
  // Where `long` has 64 bits, a plain cast could turn 4294967296 into 0 and return the first
  // layer.
  return std::in_range<int>(index) ? GetAt(static_cast<int>(index)) : nullptr;
}

CLayerInfo* CDataMap2LayerInfo::GetData(const CString& id) {
  const CSmartLock lock(&m_cs);
  return layers_[GetIndexByID(id)];
}

int CDataMap2LayerInfo::GetIndexByID(const CString& id) const {
  const CSmartLock lock(&m_cs);
  return layers_.IndexOf([&](const CLayerInfo& layer) { return layer.m_sId == id; });
}

void CDataMap2LayerInfo::SetCurSelLayerIndexByID(const CString& id) {
  const CSmartLock lock(&m_cs);
  // An unknown id leaves the selection as it was.
  if (const int index = GetIndexByID(id); index >= 0) m_nCurSelLayerIndex = index;
}

int CDataMap2LayerInfo::DeleteData(const CString& id) {
  const CSmartLock lock(&m_cs);
  return layers_.RemoveAt(GetIndexByID(id));
}

void CDataMap2LayerInfo::RemoveAt(int index) {
  const CSmartLock lock(&m_cs);
  layers_.RemoveAt(index);
}

void CDataMap2LayerInfo::RemoveAll() {
  const CSmartLock lock(&m_cs);
  layers_.RemoveAll();
}

// Takes no lock itself, so the caller must hold it for as long as it uses the layer.
CLayerInfo* CDataMap2LayerInfo::LayerWithHotspot(const CString& id) {
  return layers_[layers_.IndexOf([&](const CLayerInfo& layer) { return layer.IndexOfHotspot(id) >= 0; })];
}

SHotspotInfo* CDataMap2LayerInfo::GetHotspotObjByID(const CString& id) {
  const CSmartLock lock(&m_cs);
  CLayerInfo* layer = LayerWithHotspot(id);
  return layer != nullptr ? layer->GetHotspotInfoByID(id) : nullptr;
}

int CDataMap2LayerInfo::DeleteHotspotByID(const CString& id) {
  const CSmartLock lock(&m_cs);
  CLayerInfo* layer = LayerWithHotspot(id);
  return layer != nullptr && layer->m_hotspotList.RemoveAt(layer->IndexOfHotspot(id));
}

CLayerInfo* CDataMap2LayerInfo::GetLayerInfoByChDisplayName(const char* text) {
  if (text == nullptr) return nullptr;
  const CSmartLock lock(&m_cs);
  return layers_[layers_.IndexOf([&](const CLayerInfo& layer) { return layer.IndexOfChannel(text) >= 0; })];
}

}  // namespace dqv
