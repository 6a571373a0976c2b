#include <cstring>

#include "dqv/model/datamap2layerinfo.h"
#include "testing.h"

namespace dqv {
namespace {

/// With one placed channel "ch" + tag, and one hotspot "sel" + tag that leads to layer "to" + tag.
CLayerInfo* NewLayer(const CString& id, const CString& tag) {
  auto* layer = new CLayerInfo;
  layer->m_sId = id;
  SDevChannelInfo channel;
  std::strcpy(channel.szChId, "ch" + tag);
  std::strcpy(channel.szDisplayName, "shown");
  layer->m_chList.Add(channel);
  SHotspotInfo hotspot;
  hotspot.sSelId = "sel" + tag;
  hotspot.sLayerId = "to" + tag;
  layer->m_hotspotList.Add(hotspot);
  return layer;
}

TEST(MapLayers, EachSearchUsesItsOwnIdAndTheFirstMatch) {
  CDataMap2LayerInfo layers;
  layers.AddData(nullptr);
  layers.AddData(NewLayer("L", "1"));
  layers.AddData(NewLayer("L", "2"));
  CLayerInfo* second = layers.GetAt(2);
  EXPECT_EQ(layers.AddData(second), 1);  // Held already, so not taken a second time, which would delete it twice.
  EXPECT_EQ(layers.GetCount(), 3);
  EXPECT_FALSE(layers.GetAt(-1) || layers.GetAt(3) || layers.GetDataByIndex((1L << 32) + 1) || layers.GetData("l"));
  EXPECT_EQ(layers.GetLayerInfoByChDisplayName("ch2"), second);
  EXPECT_FALSE(layers.GetLayerInfoByChDisplayName("shown") || layers.GetLayerInfoByChDisplayName(nullptr));
  EXPECT_EQ(layers.GetHotspotObjByID("sel2"), second->m_hotspotList[0]);
  EXPECT_TRUE(!second->DelHotspotObjByID("sel2") && second->DelHotspotObjByID("to2"));
  EXPECT_TRUE(!layers.DeleteHotspotByID("to1") && layers.DeleteHotspotByID("sel1"));
  EXPECT_EQ(layers.GetAt(1)->m_hotspotList.GetCount(), 0);

  std::memset(second->m_chList[0]->szChId, 'x', 64);
  EXPECT_TRUE(!second->DelChObjByID("ch2") && second->DelChObjByID(std::string(64, 'x')));

  layers.SetCurSelLayerIndexByID("L");
  layers.SetCurSelLayerIndexByID("unknown");
  layers.RemoveAt(3);
  layers.RemoveAt(0);
  EXPECT_TRUE(layers.DeleteData("L"));
  EXPECT_EQ(layers.GetData("L"), second);
  EXPECT_EQ(layers.m_nCurSelLayerIndex, 1);
}

TEST(MapLayers, AreCopiedWholeWhileOtherThreadsChangeThem) {
  CDataMap2LayerInfo layers;
  layers.AddData(NewLayer("kept", "1"));
  layers.SetCurSelLayerIndexByID("kept");
  const auto churn = [&](const CString& id) {
    for (int round = 0; round < 300; ++round) {
      layers.AddData(NewLayer(id, id));
      EXPECT_TRUE(layers.DeleteHotspotByID("sel" + id) && layers.DeleteData(id));
    }
  };
  CDataMap2LayerInfo copy;
  {
    const std::jthread one(churn, "a");
    const std::jthread other(churn, "b");
    for (int round = 0; round < 300; ++round) copy = layers;
  }
  EXPECT_EQ(layers.GetCount(), 1);
  EXPECT_NE(copy.GetHotspotObjByID("sel1"), layers.GetHotspotObjByID("sel1"));
  layers.RemoveAll();
  EXPECT_STREQ(copy.GetAt(copy.m_nCurSelLayerIndex)->m_chList[0]->szChId, "ch1");
}

}  // namespace
}  // namespace dqv
