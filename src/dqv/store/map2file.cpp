// Map2.xml: the layers of a central store's electronic map, with their placed channels and hotspots.

#include <cstring>
#include <set>

#include "dqv/core/fsystemapi.h"
#include "dqv/model/internal/xmlfile.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/store/qvdatainfo.h"
#include "dqv/store/secretbox.h"

namespace dqv {
namespace {

constexpr const char* kRootElement = "Map2Manager";
constexpr const char* kLayerElement = "Map2Layer";
constexpr const char* kChannelElement = "Map2Ch";
constexpr const char* kHotspotElement = "Map2Hotspot";
constexpr int kUnnumbered = -1;

using FixedText = decltype(SDevChannelInfo::szChId);

// Each element lists its attributes once, in file order, for both a `Writer` and a `Reader`.

template <class Layer, class Attributes>
void LayerAttributes(Layer& layer, Attributes& attributes) {
  attributes.Value("_NAME_", layer.m_sName);
  attributes.Value("_ID_", layer.m_sId);
  attributes.Value("_PATH_", layer.m_sPath);
  attributes.Value("_STARTPOS_", layer.m_ptStartPos);
  attributes.LooseRect("_RECT_", layer.m_rcRect);
  attributes.Value("_ZOOM_", layer.m_dZoom);
}

template <class Channel, class Attributes>
void ChannelAttributes(Channel& channel, Attributes& attributes) {
  attributes.Value("_CHANNEL_", channel.nChannel);
  attributes.Value("_CHANNELNAME_", channel.name);
  attributes.Value("_DISPLAYNAME_", channel.szDisplayName);
  attributes.Value("_ID_", channel.szChId);
  attributes.Value("_OFFSET_", channel.ptOffset);
  attributes.Value("_AREA_", channel.rcArea);
  attributes.Value("_DEVTYPE_", channel.nDevType);
  attributes.Value("_IP_", channel.sIp);
  attributes.Value("_PORT_", channel.nPort);
  attributes.Value("_USER_", channel.sUser);
  attributes.Secret("_KEY_", channel.sKey);
  attributes.Value("_SERVERIP_", channel.sServerIp);
  attributes.Value("_SERVERPORT_", channel.nServerPort);
  attributes.Value("_WEBPORT_", channel.nWebPort);
  attributes.Value("_AUTODATA_", channel.nAutoData);
  attributes.WrittenOnly("_ONLINE_", channel.nOnline);
  attributes.Value("_MAINCODE_", channel.nMainCode);
  attributes.Value("_CHANNELCOUNT_", channel.nChannelCount);
  attributes.Value("_DEVID_", channel.sId);
}

template <class Hotspot, class Attributes>
void HotspotAttributes(Hotspot& hotspot, Attributes& attributes) {
  attributes.Value("_HOTSPOTNAME_", hotspot.sHotspotName);
  attributes.Value("_SELID_", hotspot.sSelId);
  attributes.Value("_LAYERID_", hotspot.sLayerId);
  attributes.Value("_OFFSET_", hotspot.ptOffset);
  attributes.Value("_AREA_", hotspot.rcArea);
}

struct Writer {
  void Value(const char* name, const CString& text) const { SetTextAttribute(element, name, text); }
  void Value(const char* name, int number) const { element.SetAttribute(name, number); }
  void Value(const char* name, double number) const { Value(name, Formatted("%lf", number)); }
  void Value(const char* name, CPoint point) const { Value(name, Formatted("%d,%d", point.x, point.y)); }
  void Value(const char* name, CRect r) const {
    Value(name, Formatted("%d,%d,%d,%d", r.left, r.top, r.right, r.bottom));
  }
  void Value(const char* name, const FixedText& text) const {
    Value(name, CString(CutToSize({text, strnlen(text, sizeof text)}, sizeof text - 1)));
  }
  void LooseRect(const char* name, CRect rect) const { Value(name, rect); }
  void WrittenOnly(const char* name, int number) const { Value(name, number); }
  void Secret(const char* name, const CString& password) {
    const std::optional<CString> sealed = secrets.Seal(password);
    isComplete = sealed.has_value();
    if (sealed) Value(name, *sealed);
  }

  TiXmlElement& element;
  const SecretBox& secrets;
  bool isComplete = true;
};

/// A missing text is empty and a missing number 0. A point or rectangle with the wrong count of numbers is left alone.
struct Reader {
  void Value(const char* name, CString& text) const { text = TextAttribute(element, name); }
  void Value(const char* name, int& number) const { number = IntAttribute(element, name); }
  void Value(const char* name, double& number) const { number = ToDouble(TextAttribute(element, name)); }
  void Value(const char* name, CPoint& point) const {
    if (const std::vector<int> n = Numbers(name); n.size() == 2) point = {n[0], n[1]};
  }
  void Value(const char* name, CRect& rect) const {
    if (Numbers(name).size() == 4) LooseRect(name, rect);
  }
  void Value(const char* name, FixedText& text) const {
    CutToSize(TextAttribute(element, name), sizeof text - 1).copy(text, sizeof text - 1);
  }
  /// Tolerates numbers beyond the fourth.
  void LooseRect(const char* name, CRect& rect) const {
    if (const std::vector<int> n = Numbers(name); n.size() >= 4) rect = {n[0], n[1], n[2], n[3]};
  }
  void WrittenOnly(const char* /*name*/, int /*number*/) const {}
  void Secret(const char* name, CString& password) const { password = secrets.Open(TextAttribute(element, name)); }

  std::vector<int> Numbers(const char* name) const {
    const CString text = TextAttribute(element, name);
    std::vector<int> numbers;
    for (const std::string_view piece : Split(text, ',')) numbers.push_back(ToInt(piece));
    return numbers;
  }

  const TiXmlElement& element;
  const SecretBox& secrets;
};

/// Of entries with the same number only the first, but all that were never given one.
template <class Entry>
std::vector<const Entry*> EntriesToWrite(const COwningList<Entry>& list) {
  std::vector<const Entry*> entries;
  std::set<int> numbers;
  for (int index = 0; index < list.GetCount(); ++index) {
    const Entry* entry = list[index];
    if (entry != nullptr && (entry->nOrder == kUnnumbered || numbers.insert(entry->nOrder).second)) {
      entries.push_back(entry);
    }
  }
  return entries;
}

/// False when a password cannot be sealed.
bool WriteLayer(const CLayerInfo& layer, TiXmlElement& root, const SecretBox& secrets) {
  const Writer layerWriter{AppendElement(root, kLayerElement), secrets};
  LayerAttributes(layer, layerWriter);
  for (const SDevChannelInfo* channel : EntriesToWrite(layer.m_chList)) {
    Writer writer{AppendElement(layerWriter.element, kChannelElement), secrets};
    ChannelAttributes(*channel, writer);
    if (!writer.isComplete) return false;
  }
  for (const SHotspotInfo* hotspot : EntriesToWrite(layer.m_hotspotList)) {
    const Writer writer{AppendElement(layerWriter.element, kHotspotElement), secrets};
    HotspotAttributes(*hotspot, writer);
  }
  return true;
}

bool WriteLayers(CDataMap2LayerInfo& layers, TiXmlElement& root) {
  const SecretBox secrets;
  std::set<CString> ids;
  for (int index = 0; index < layers.GetCount(); ++index) {
    const CLayerInfo* layer = layers.GetAt(index);
    if (layer != nullptr && ids.insert(layer->m_sId).second && !WriteLayer(*layer, root, secrets)) return false;
  }
  return true;
}

std::unique_ptr<CLayerInfo> ReadLayer(const TiXmlElement& element, const SecretBox& secrets) {
  auto layer = std::make_unique<CLayerInfo>();
  const Reader layerReader{element, secrets};
  LayerAttributes(*layer, layerReader);

  int order = 0;  // Channels and hotspots share one numbering.
  for (const auto* child = element.FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const Reader reader{*child, secrets};
    if (child->ValueStr() == kChannelElement) {
      SDevChannelInfo& channel = *layer->m_chList.Adopt(std::make_unique<SDevChannelInfo>());
      channel.nOrder = order++;
      ChannelAttributes(channel, reader);
    } else if (child->ValueStr() == kHotspotElement) {
      SHotspotInfo& hotspot = *layer->m_hotspotList.Adopt(std::make_unique<SHotspotInfo>());
      hotspot.nOrder = order++;
      HotspotAttributes(hotspot, reader);
    }
  }
  return layer;
}

}  // namespace

int CDataMap2Manager::WriteFile(const CString& path, CQvDataInfo* store) {
  if (store == nullptr) return 0;
  TiXmlDocument document;
  TiXmlElement& root = StartXmlFile(document, kRootElement);
  SetTextAttribute(root, "_LAST_", store->m_dataMap2.m_sLast);
  root.SetAttribute("_LOCK_", store->m_dataMap2.m_nLock);
  if (!WriteLayers(store->m_dataMap2Layer, root)) {
    CFSystemApi::Trace("\nQv_File: cannot save %s: there is no key to seal the passwords ", path);
    return 0;
  }
  return TraceFailedSave(path, SaveXmlFile(path, document)) ? 1 : 0;
}

int CDataMap2Manager::ReadFile(const CString& path, CQvDataInfo* store) {
  TiXmlDocument document;
  const TiXmlElement* root = store != nullptr ? LoadXmlFile(path, kRootElement, document) : nullptr;
  if (root == nullptr) return 0;
  store->m_dataMap2.m_sLast = TextAttribute(*root, "_LAST_");
  store->m_dataMap2.m_nLock = IntAttribute(*root, "_LOCK_");
  if (root->FirstChildElement(kLayerElement) == nullptr) return 0;

  const SecretBox secrets;
  CDataMap2LayerInfo& layers = store->m_dataMap2Layer;
  ForEachElement(*root, kLayerElement,
                 [&](const TiXmlElement& at) { layers.AddData(ReadLayer(at, secrets).release()); });
  layers.SetCurSelLayerIndexByID(store->m_dataMap2.m_sLast);
  return 1;
}

}  // namespace dqv
