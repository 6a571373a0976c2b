/*
 * Checks how the layer map survives being read from and written to its XML file. Read() puts text
 * in the scratch file and loads it into the store, and Write() saves the store to the same path.
 * The tests compare the file's bytes, or call Restart() and inspect what comes back. They also
 * cover malformed values, duplicates, and loads or saves that fail.
 */
#include <regex>

#include "fixture.h"
#include "support/filefault.h"

namespace dqv {
namespace {

class MapFile : public StoreFixture {
 protected:
  // The list must keep this very object rather than a copy, because callers go on filling the
  // returned layer after it was added.
  CLayerInfo& AddLayer(const CString& id) {
    auto* layer = new CLayerInfo;
    layer->m_sId = id;
    store.m_dataMap2Layer.AddData(layer);
    return *layer;
  }

  int Read(const std::string& text) { return CDataMap2Manager::ReadFile(scratch.Write(kFile, text), &store); }
  int Write() { return CDataMap2Manager::WriteFile(scratch.Path(kFile), &store); }

  static constexpr const char* kFile = "config/Local/admin/Map2.xml";
};

TEST_F(MapFile, EveryAttributeIsReadAndWrittenInItsPlace) {
  // The password and the online flag are parameters because only these two attributes come back
  // from a save different from what was read.
  const auto fileWith = [](const std::string& key, const std::string& online) {
    return Utf8ToAnsi(Utf8View(R"(<?xml version="1.0" encoding="GB2312" standalone="yes" ?>
<Map2Manager _LAST_="L" _LOCK_="1">
    <Map2Layer _NAME_="车场" _ID_="L" _PATH_="\a.bmp" _STARTPOS_="1,2" _RECT_="3,4,5,6" _ZOOM_="1.500000">
        <Map2Ch _CHANNEL_="2" _CHANNELNAME_="door" _DISPLAYNAME_="shown" _ID_="c" _OFFSET_="7,8" _AREA_="9,10,11,12" )"
                               R"(_DEVTYPE_="13" _IP_="ip" _PORT_="14" _USER_="u" _KEY_=")" +
                               key + R"(" _SERVERIP_="s" _SERVERPORT_="15" _WEBPORT_="16" _AUTODATA_="17" _ONLINE_=")" +
                               online +
                               R"(" _MAINCODE_="18" _CHANNELCOUNT_="19" _DEVID_="R" />
        <Map2Hotspot _HOTSPOTNAME_="h" _SELID_="sel" _LAYERID_="M" _OFFSET_="20,21" _AREA_="22,23,24,25" />
    </Map2Layer>
</Map2Manager>
)"))
        .Bytes();
  };
  ASSERT_TRUE(Read(fileWith("hunter2", "1")));
  store.WriteData2();
  // The password is saved as "sealed1:" plus sealed text, so that part is masked before comparing.
  // Online state is not kept: 1 was read, 0 is written.
  EXPECT_EQ(std::regex_replace(scratch.Read(kFile), std::regex("sealed1:[^\"]+"), "SEALED"), fileWith("SEALED", "0"));

  Restart();
  // _LAST_="L" must have been resolved to the index of the layer whose _ID_ is L.
  const CLayerInfo& layer = *store.m_dataMap2Layer.GetAt(store.m_dataMap2Layer.m_nCurSelLayerIndex);
  const SDevChannelInfo& channel = *layer.m_chList[0];
  // Opening the sealed password gives the plain text again. The file holds no order numbers: the
  // hotspot gets 1 because the channel before it in the layer took 0.
  EXPECT_EQ(Formatted("%s %s %s %d %d", channel.sKey, channel.sId, channel.szChId, channel.nPort,
                      layer.m_hotspotList[0]->nOrder),
            "hunter2 R c 14 1");
}

TEST_F(MapFile, OddValuesAndElementsAreTolerated) {
  ASSERT_TRUE(
      Read("<Map2Manager _LAST_='none'><Other/><Map2Layer _RECT_='1,2,3,4,5' _STARTPOS_='1,2,3'><Other/>"
           "<Map2Ch _AREA_='1,2,3,4,5' _OFFSET_='1' _DISPLAYNAME_='" +
           std::string(70, 'x') + "'/></Map2Layer><Other/><Map2Layer/></Map2Manager>"));
  EXPECT_EQ(store.m_dataMap2Layer.GetCount(), 2);
  EXPECT_EQ(store.m_dataMap2Layer.m_nCurSelLayerIndex, -1);
  const CLayerInfo& layer = *store.m_dataMap2Layer.GetAt(0);
  const SDevChannelInfo& channel = *layer.m_chList[0];
  // A layer's rectangle ignores a fifth number, but a point given three numbers falls back to the
  // origin.
  EXPECT_TRUE(layer.m_rcRect == CRect(1, 2, 3, 4) && layer.m_ptStartPos == CPoint());
  // A channel's area is stricter than a layer's: five numbers are rejected and the 45 by 45
  // default stays.
  EXPECT_TRUE(channel.rcArea == CRect(0, 0, 45, 45) && channel.ptOffset == CPoint());
  EXPECT_TRUE(channel.nOrder == 0 && channel.nPort == 0 && channel.nChannel == 0);
  // The 70 characters are cut to 63.
  EXPECT_EQ(channel.szDisplayName, std::string(63, 'x'));

  // A map without layers counts as a failed read, yet its own attributes are still taken over.
  EXPECT_FALSE(Read("<Map2Manager _LOCK_='4'/>"));
  EXPECT_EQ(store.m_dataMap2.m_nLock, 4);
}

TEST_F(MapFile, EqualIdsAndNumbersAreWrittenOnceButUnnumberedEntriesAll) {
  CLayerInfo& layer = AddLayer("L");
  AddLayer("L");
  // Order -1 means unnumbered, so both such entries are kept, while the two with order 3 collapse
  // into one: 2 + 1 = 3 of each kind.
  for (const int order : {-1, -1, 3, 3}) {
    layer.m_chList.Adopt(std::make_unique<SDevChannelInfo>())->nOrder = order;
    layer.m_hotspotList.Adopt(std::make_unique<SHotspotInfo>())->nOrder = order;
  }
  ASSERT_TRUE(Write());
  Restart();
  ASSERT_EQ(store.m_dataMap2Layer.GetCount(), 1);
  EXPECT_EQ(store.m_dataMap2Layer.GetAt(0)->m_chList.GetCount(), 3);
  EXPECT_EQ(store.m_dataMap2Layer.GetAt(0)->m_hotspotList.GetCount(), 3);
}

TEST_F(MapFile, FailuresCostNoFile) {
  EXPECT_FALSE(Read("<Map2Manager><Map2La"));
  {
    const test::TraceCapture trace;
    const auto fault = test::FileFault::FullDisk();
    EXPECT_FALSE(Write());
    EXPECT_THAT(trace.Text(), testing::MatchesRegex(
                                  "\nQv_File: cannot save [^\n]*: " + std::generic_category().message(ENOSPC) + " "));
  }
  // The failed save must not block a later one. The truncated file that could not be parsed is
  // kept beside the new one as ".damaged".
  EXPECT_TRUE(Write());
  EXPECT_EQ(scratch.Read(kFile + ".damaged"s), "<Map2Manager><Map2La");

  // A file that could not be read, as when the process is out of descriptors, may be sound: it is neither set aside
  // nor replaced by the empty map that its load left.
  const std::string sound = "<Map2Manager><Map2Layer _ID_='L'/></Map2Manager>";
  scratch.Write(kFile, sound);
  {
    const auto fault = test::FileFault::AtFirst("read");
    EXPECT_FALSE(CDataMap2Manager::ReadFile(scratch.Path(kFile), &store));
  }
  // The fault has ended by now, so this refusal comes from the failed load before it, not from the
  // disk.
  EXPECT_FALSE(Write());
  EXPECT_EQ(scratch.Read(kFile), sound);
  EXPECT_FALSE(scratch.Has(kFile + ".damaged.2"s));
  // A successful load lifts the refusal.
  EXPECT_TRUE(Read(sound) && Write());

  // A directory where the key file belongs leaves no key to seal with. The save must then fail as
  // a whole, leaving layer K out of the file, rather than write its password some other way.
  std::filesystem::create_directories(scratch.Native("config/secret.key"));
  AddLayer("K").m_chList.Adopt(std::make_unique<SDevChannelInfo>())->sKey = "hunter2";
  EXPECT_FALSE(Write());
  EXPECT_THAT(scratch.Read(kFile), Not(HasSubstr("_ID_=\"K\"")));
}

}  // namespace
}  // namespace dqv
