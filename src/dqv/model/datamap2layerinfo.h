#pragma once

#include "dqv/model/layerinfo.h"
#include "dqv/model/smartlock.h"

namespace dqv {

/// The layers of the electronic map, which it owns. Any thread may call it, but the lock guards only the list and the
/// current index: what is inside a layer, and a pointer to one, are the caller's to guard. Searches give the first
/// match, and null or -1 for none.
class DQV_API CDataMap2LayerInfo {
 public:
  CDataMap2LayerInfo() = default;
  /// The copy has layers and a lock of its own.
  CDataMap2LayerInfo(const CDataMap2LayerInfo& other) { *this = other; }
  CDataMap2LayerInfo& operator=(const CDataMap2LayerInfo& other);

  /// Takes over a layer that came from `new`, unless it holds that layer already. Always 1.
  int AddData(CLayerInfo* layer);

  int GetCount() const;
  CLayerInfo* GetAt(int index);
  CLayerInfo* GetDataByIndex(long index);
  CLayerInfo* GetData(const CString& id);
  int GetIndexByID(const CString& id) const;

  /// An unknown id changes nothing.
  void SetCurSelLayerIndexByID(const CString& id);

  /// None of these moves the current index, which may then name another layer or none.
  int DeleteData(const CString& id);
  void RemoveAt(int index);
  void RemoveAll();

  /// By `sSelId`, over all layers.
  SHotspotInfo* GetHotspotObjByID(const CString& id);
  int DeleteHotspotByID(const CString& id);
  /// Despite its name, this compares each placed channel's `szChId`.
  CLayerInfo* GetLayerInfoByChDisplayName(const char* text);

  /// Hold it to read the index, or to make several calls one step.
  mutable CRITICAL_SECTION m_cs;
  int m_nCurSelLayerIndex GUARDED_BY(m_cs) = -1;

 private:
  CLayerInfo* LayerWithHotspot(const CString& id) REQUIRES(m_cs);

  COwningList<CLayerInfo> layers_ GUARDED_BY(m_cs);
};

}  // namespace dqv
