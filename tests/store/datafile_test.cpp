/*
 * Checks how the fleet (groups, cars and recorders) and its users are saved to an XML file and
 * loaded again. Most tests fill the store or write the file by hand, call `WriteData`, restart,
 * and compare the loaded records or the raw file. Passwords are sealed with a key from a separate
 * file, so many cases damage, remove or replace that key and check that no password is lost or
 * written in clear. Others make the disk, the file calls or the process fail and check that the
 * earlier file stays whole. The last test runs the converters alone, without a file.
 */
#include <sys/wait.h>

#include "dqv/platform/base/internal/filecalls.h"
#include "dqv/store/converters.h"
#include "fixture.h"
#include "support/childprocess.h"
#include "support/filefault.h"
#include "support/peakmemory.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;
using Fleet = test::ScratchStore;

class DataFile : public StoreFixture {
 protected:
  // Takes the items of each list as ready XML and wraps them as the file does, for example in
  // `<WQvData.Cars><WCDataCarInfo>`. A list without items is still written, as an empty element;
  // tests about missing lists write the file themselves.
  void WriteByHand(const std::string& groups, const std::string& cars, const std::string& recorders,
                   const std::string& users = "") {
    const auto list = [](const std::string& property, const std::string& type, const std::string& items) {
      return "<WQvData." + property + "><" + type + ">" + items + "</" + type + "></WQvData." + property + ">";
    };
    scratch.Write(kFile, "<WQvData>" + list("Groups", "WCDataGroupInfo", groups) + list("Cars", "WCDataCarInfo", cars) +
                             list("Devices", "WCDataDeviceInfo", recorders) +
                             list("UserItem", "WCDataUserItem", users) + "</WQvData>");
  }

  static constexpr const char* kFile = "config/data.xml";
  static constexpr const char* kKeyFile = "config/secret.key";
};

// Joins the fields into one text so that a single comparison covers a recorder. The recorder must
// have a car. The names of all channels are included, also those past `nChannelCount`.
CString Described(const SDataDeviceInfo& r) {
  CString text =
      Formatted("%s|%s|%s|%d|%s|%d|%s|%s|%s|%d|%d|%d|%d", r.sId, r.name, r.parent->sId, r.nDevType, r.sIp, r.nPort,
                r.sUser, r.sKey, r.sServerIp, r.nServerPort, r.nWebPort, r.nMainCode, r.nChannelCount);
  for (const SDataDeviceChannel& channel : r.channels) text += "|" + channel.sName;
  return text;
}

TEST_F(DataFile, AFirstStartHasOnlyTheBuiltInRecords) {
  Restart();
  EXPECT_THAT(store.m_dataGroup.GetKeys(), ElementsAre("@GroupAuto@"));
  EXPECT_THAT(store.m_dataDirGroup.GetKeys(), ElementsAre("EQvDataType_Folder_Main", "EQvDataType_Folder_Record"));
  EXPECT_THAT(store.m_dataHddGroupPc.GetKeys(), ElementsAre("Sys_Hdd_Local"));
  EXPECT_EQ(store.GetCurrentUser()->GetKey(), "first key");
  EXPECT_TRUE(store.GetUserPermission("anything", ""));

  CDataEnvironment::GetData()->SetIniDataUser("Config", "UserDlgConfigVideo", 0);
  // The administrator's key must not come from this layer: after the restart it is still the first
  // one.
  CDataEnvironment::GetData()->SetIniDataUser("System", "AdminKey", "not from the user layer");
  Restart();
  // With `UserDlgConfigVideo` at 0 one of the two built-in folders is left out.
  EXPECT_EQ(store.m_dataDirGroup.GetCount(), 1);
  EXPECT_EQ(store.GetCurrentUser()->GetKey(), "first key");
}

TEST_F(DataFile, AFleetAndItsUsersComeBackWithoutAClearPassword) {
  Restart();
  SDataCarInfo* car = Fleet::AddCar("车"_ansi, Fleet::AddGroup("line", Fleet::AddGroup("city")));
  car->type = 6;
  SDataDeviceInfo& recorder = *Fleet::AddRecorder("R1", car);
  // A control character and half a double-byte character: XML can hold neither as it is, yet both
  // must come back.
  recorder.name = "front\x01\x81";
  recorder.nDevType = 1;
  recorder.nPort = 2;
  recorder.nServerPort = 3;
  recorder.nWebPort = 4;
  recorder.nMainCode = 5;
  recorder.sIp = "10.0.0.1";
  recorder.sServerIp = "10.0.0.2";
  recorder.sUser = "operator";
  recorder.sKey = "hunter2" + CString(std::string(400, '!'));
  recorder.nChannelCount = 32;
  // The names contain a comma and a semicolon, so they would fall apart if a list of them were
  // joined without escaping. Channel 0 has an empty name, which must stay empty and not become a
  // default.
  for (int i = 1; i < 32; ++i) recorder.channels[i].sName = Formatted("door, left; number %d", i);
  recorder.channels[0].sName = "";
  const CString expected = Described(recorder);

  // A clear password that starts like a sealed one. It must be sealed all the same, or loading
  // would take it for sealed text.
  store.m_dataUser.Create("guard", "sealed1:hunter2");
  store.m_dataUser.GetData("guard")->SetPermission("a,b;c", 1, "");
  store.m_dataUser.GetData("guard")->SetPermission("DvrPtz", 0, "");
  store.WriteData();
  // "hunter2" is part of both the recorder's and the guard's password, so one search covers the
  // two.
  EXPECT_THAT(scratch.Read(kFile), testing::AllOf(Not(HasSubstr("hunter2")), Not(HasSubstr("first key")),
                                                  HasSubstr("<WCDataFileDvrGroup />")));
  // An independent parser has to accept the file, not just the reader that belongs to this writer.
  EXPECT_EQ(test::RunProcess({"xmllint", "--noout", scratch.Native(kFile)}).status, 0);
  // Only the owner may read or write the key.
  EXPECT_EQ(fs::status(scratch.Native(kKeyFile)).permissions(), fs::perms{0600});

  Restart();
  // Reading once more on top of the loaded data must not double it: there is still one recorder,
  // and its car still counts one.
  store.ReadData();
  ASSERT_EQ(store.m_dataDevice.GetCount(), 1);
  EXPECT_EQ(Described(*store.m_dataDevice.GetData("R1")), expected);
  car = store.m_dataCar.GetData("车"_ansi);
  EXPECT_EQ(Formatted("%d %d %s", car->type, car->dvrCount, car->parent->parent->sId), "6 1 city");
  ASSERT_TRUE(store.SetUser("guard"));
  EXPECT_EQ(store.GetCurrentUser()->GetKey(), "sealed1:hunter2");
  // A permission set to 0 is not listed, and a name with separators in it stays one name.
  EXPECT_THAT(store.GetCurrentUser()->GetKeys(), ElementsAre("a,b;c"));
}

TEST_F(DataFile, WhatIsAutomaticIsNotSaved) {
  Restart();
  SDataGroupInfo* automatic = store.m_dataGroup.GetData("@GroupAuto@");
  // A car is left out only when it is both marked and in the automatic group. The next two are
  // marked too but are saved, one having no group and the other an ordinary one.
  Fleet::AddCar("left out", automatic)->extra = 1;
  Fleet::AddCar("no group", nullptr)->extra = 1;
  SDataCarInfo* ordinary = Fleet::AddCar("ordinary", Fleet::AddGroup("line"));
  ordinary->extra = 1;
  SDataCarInfo* adopted = Fleet::AddCar("adopted", automatic);
  // The same rule one level down: the mark counts only below a car of the automatic group, so
  // "flagged" is saved.
  Fleet::AddRecorder("left out", adopted)->nAutoData = 1;
  Fleet::AddRecorder("by hand", adopted);
  Fleet::AddRecorder("flagged", ordinary)->nAutoData = 1;
  store.WriteData();
  // The automatic group itself is not written either.
  EXPECT_THAT(scratch.Read(kFile), testing::AllOf(Not(HasSubstr("left out")), Not(HasSubstr("\"Auto\""))));

  Restart();
  EXPECT_THAT(store.m_dataCar.GetKeys(), ElementsAre("no group", "ordinary", "adopted"));
  EXPECT_THAT(store.m_dataDevice.GetKeys(), ElementsAre("by hand", "flagged"));
  // The car finds its way back although its group is not in the file, since each start makes that
  // group anew.
  EXPECT_EQ(store.m_dataCar.GetData("adopted")->parent->name, "Auto");
}

TEST_F(DataFile, ParentsComeFirstAndACycleIsBroken) {
  std::string groups;
  // Each link reads as child<parent. There are children ahead of their parents, an unknown parent,
  // a cycle of two, a group that is its own parent, and a second "c".
  for (const std::string link : {"c<b", "x<", "b<a", "a<?", "p<q", "q<p", "s<s", "c<x"}) {
    groups += "<WSDataGroupInfo Id='" + link.substr(0, 1) + "' ParentId='" + link.substr(2) + "'/>";
  }
  WriteByHand(groups, "", "");
  Restart();
  CString tree;
  for (const SDataGroupInfo& group : store.m_dataGroup)
    tree += group.sId + "<" + (group.parent ? group.parent->sId : "") + " ";
  // "c" needs "b", which needs "a", so they load as a, b, c. "p" asks for "q", whose own parent
  // "p" is still being placed: "q" becomes a root and "p" goes below it. The second "c" is
  // ignored.
  EXPECT_EQ(tree, "a< b<a c<b x< q< p<q s< @GroupAuto@< ");
}

TEST_F(DataFile, ReadsAnOlderFileWithItsOddities) {
  // Forty names for a recorder that has room for 32.
  std::string forty = "Name;";
  for (int i = 0; i < 40; ++i) forty += "n" + std::to_string(i) + ";";
  // The oddities: an element of another class in the list of cars, a recorder whose parent is a
  // group, two records with one id, numbers out of range, and a clear password.
  WriteByHand("<WSDataGroupInfo Id='G'/>", "<WSDataGroupInfo Id='wrong class'/><WSDataCarInfo Id='C' ParentId='G'/>",
              "<WSDataDeviceInfo Id='orphan' ParentId='G'/>"
              "<WSDataDeviceInfo Id='A' ParentId='C' Key='clear' PortWeb='-5' ChannelCount='-9' InfoEx='Other;x;'/>"
              "<WSDataDeviceInfo Id='A' ParentId='C' Key='twin'/>"
              "<WSDataDeviceInfo Id='B' ParentId='C' ChannelCount='2147483647' InfoEx='" +
                  forty + "'/>",
              "<WSDataUserItem Name='Admin' Key='old' UserType='2' Data='x,Type;1,DvrClip;2,;3,DvrPtz'/>"
              "<WSDataUserItem Name='admin' Key='twin' UserType='1'/>");
  const test::TraceCapture trace;
  Restart();
  // The orphan is dropped, but not silently: the trace names the parent that was not found.
  EXPECT_THAT(trace.Text(), HasSubstr("\nQv_DQvPublicData: parentId = Null G "));
  EXPECT_THAT(store.m_dataCar.GetKeys(), ElementsAre("C"));
  ASSERT_THAT(store.m_dataDevice.GetKeys(), ElementsAre("A", "B"));
  const SDataDeviceInfo& a = *store.m_dataDevice.GetData("A");
  // The clear password is taken as it is, a negative port becomes 0, and the negative channel
  // count is kept. Since the extra text does not start with `Name`, the first channel has its
  // default name "1".
  EXPECT_EQ(Formatted("%s %d %d %s", a.sKey, a.nWebPort, a.nChannelCount, a.channels[0].sName), "clear 0 -9 1");
  EXPECT_EQ(store.m_dataDevice.GetChannelName("B", 31), "n31");
  // Of two users whose names differ only in case the first one wins.
  EXPECT_EQ(store.GetCurrentUser()->GetKey(), "old");
  // The item without a name between the two permissions is skipped.
  EXPECT_THAT(store.GetCurrentUser()->GetKeys(), ElementsAre("DvrClip", "DvrPtz"));

  store.WriteData();
  // The quote right after `n31;` shows that the list ends with the 32nd name. The password that
  // was clear in the old file is now sealed.
  EXPECT_THAT(scratch.Read(kFile), testing::AllOf(HasSubstr("n31;\""), Not(HasSubstr("clear"))));
  EXPECT_FALSE(scratch.Has("config/data.xml.damaged"));
}

TEST_F(DataFile, ASealedPasswordOutlivesALostKeyAndTampering) {
  AddBus("R").sKey = "hunter2";
  store.WriteData();
  const std::string saved = scratch.Read(kFile);
  const std::string key = scratch.Read(kKeyFile);
  // Empties the store and reads the file again without a restart, so a key file that changed in
  // between has to be noticed by the read itself.
  const auto loadedPassword = [&] {
    Fleet::Empty();
    store.ReadData();
    return store.m_dataDevice.GetData("R")->sKey;
  };

  fs::remove(scratch.Native(kKeyFile));
  const test::TraceCapture trace;
  // Without its key the password is loaded as the sealed text itself, and the trace must not
  // repeat that text.
  const CString sealed = loadedPassword();
  EXPECT_THAT(trace.Text(), testing::AllOf(HasSubstr("kept sealed"), Not(HasSubstr(sealed.Bytes()))));
  store.WriteData();
  // Sealed text is written back as it is. Sealing it a second time would make it useless once the
  // right key returns.
  EXPECT_EQ(scratch.Read(kFile), saved);
  scratch.Write(kKeyFile, key);
  EXPECT_EQ(loadedPassword(), "hunter2");

  for (const char* insertion : {"AAAA", "!"}) {
    // Twenty characters in is past the `sealed1:` prefix, so the text still looks sealed but can
    // no longer be opened. The insertion goes into a copy, which leaves `saved` whole for the next
    // round.
    const std::string tampered = std::string(saved).insert(saved.find(sealed.Bytes()) + 20, insertion);
    scratch.Write(kFile, tampered);
    EXPECT_THAT(loadedPassword().Bytes(), testing::StartsWith("sealed1:"));
    store.WriteData();
    // Even text that cannot be opened is kept byte for byte.
    EXPECT_EQ(scratch.Read(kFile), tampered);
  }
}

TEST_F(DataFile, ADamagedKeyIsSetAsideAndANewOneSealsWhatIsNew) {
  AddBus("R").sKey = "hunter2";
  store.WriteData();
  const std::string goodKey = scratch.Read(kKeyFile);
  // The suffix makes this a string of five bytes; without it the text would end at the NUL.
  scratch.Write(kKeyFile, "\x9C\x01\xFE\x00\x42"s);
  Fleet::Empty();
  store.ReadData();
  // Still the sealed text, because the damaged key cannot open it.
  const CString sealed = store.m_dataDevice.GetData("R")->sKey;
  AddBus("S").sKey = "entered later";
  auto* layer = new CLayerInfo;
  layer->m_chList.Adopt(std::make_unique<SDevChannelInfo>())->sKey = "on the map";
  store.m_dataMap2Layer.AddData(layer);
  // This save needs a key for the new passwords, so it sets the damaged one aside and makes
  // another.
  store.WriteData();

  EXPECT_EQ(scratch.Read(kKeyFile + ".damaged"s), "\x9C\x01\xFE\x00\x42"s);
  EXPECT_EQ(scratch.Read(kKeyFile).size(), goodKey.size());
  EXPECT_NE(scratch.Read(kKeyFile), goodKey);
  EXPECT_EQ(fs::status(scratch.Native(kKeyFile)).permissions(), fs::perms{0600});
  EXPECT_THAT(scratch.Read(kFile),
              testing::AllOf(HasSubstr(sealed.Bytes()), HasSubstr("Id=\"S\""), Not(HasSubstr("entered later"))));
  // The channels on the map are saved in a file of their own, and their passwords are sealed there
  // too.
  EXPECT_THAT(scratch.Read("config/Local/admin/Map2.xml"),
              testing::AllOf(HasSubstr("Map2Ch"), HasSubstr("sealed1:"), Not(HasSubstr("on the map"))));

  Restart();
  // The new key opens what it sealed itself, while the older password stays sealed.
  EXPECT_EQ(store.m_dataDevice.GetData("R")->sKey, sealed);
  EXPECT_EQ(store.m_dataDevice.GetData("S")->sKey, "entered later");
  EXPECT_EQ(store.m_dataMap2Layer.GetAt(0)->m_chList[0]->sKey, "on the map");
  // With the first key back the older password opens again, which is why it had to survive both
  // saves unchanged.
  scratch.Write(kKeyFile, goodKey);
  Restart();
  EXPECT_EQ(store.m_dataDevice.GetData("R")->sKey, "hunter2");
}

TEST_F(DataFile, WithoutAUsableKeyNothingIsSaved) {
  // A folder in the key's place can neither be read as a key nor be replaced by one.
  fs::create_directories(scratch.Native(kKeyFile));
  scratch.Write(kFile, "earlier");
  AddBus("R").sKey = "hunter2";
  const test::TraceCapture trace;
  store.WriteData();
  EXPECT_THAT(trace.Text(), HasSubstr("data.xml: there is no key to seal the passwords "));
  EXPECT_THAT(trace.Text(), testing::StartsWith("\nQv_File: cannot save "));
  // Saving nothing is better than saving a password in clear or dropping it, so the earlier file
  // stays.
  EXPECT_EQ(scratch.Read(kFile), "earlier");
  EXPECT_TRUE(fs::is_directory(scratch.Native(kKeyFile)));
}

TEST_F(DataFile, AKeyThatCannotBeMadeIsTracedWithItsReason) {
  AddBus("R").sKey = "hunter2";
  const test::TraceCapture trace;
  {
    // The fault lasts until the end of this block, so the checks below run with a working disk.
    const auto fault = test::FileFault::FullDisk();
    store.WriteData();
  }
  // The text for the error comes from the system, so the test does not depend on its wording.
  const std::string reason = std::generic_category().message(ENOSPC) + " ";
  EXPECT_THAT(trace.Text(), testing::StartsWith("\nQv_File: cannot save "));
  // Two failures are traced: the key with the reason from the disk, and the data file with the
  // missing key.
  EXPECT_THAT(trace.Text(), HasSubstr("secret.key: " + reason));
  EXPECT_THAT(trace.Text(), HasSubstr("data.xml: there is no key to seal the passwords "));
  // No half-written key may stay behind, as the next start would find it damaged.
  EXPECT_FALSE(fs::exists(scratch.Native(kKeyFile)));
}

TEST_F(DataFile, OnlyAFileThatDoesNotLoadIsSetAside) {
  // One file is cut off in the middle, the other is well-formed XML with a foreign root. Neither
  // loads.
  for (const char* damaged : {"<WQvData><WQvData.Groups><WCData", "<Unrelated/>"}) {
    scratch.Write(kFile, damaged);
    Restart();
    store.WriteData();
    EXPECT_EQ(scratch.Read("config/data.xml.damaged"), damaged);
    // Removed so that the next round sees only its own copy, and so that the second half starts
    // without one.
    fs::remove(scratch.Native("config/data.xml.damaged"));
  }

  // Older clients and scripts leave lists out; a missing list is an empty one.
  const std::string car = "<WQvData.Cars><WCDataCarInfo><WSDataCarInfo Id='C'/></WCDataCarInfo></WQvData.Cars>";
  const std::string recorder =
      "<WQvData.Devices><WCDataDeviceInfo><WSDataDeviceInfo Id='R' ParentId='C'/></WCDataDeviceInfo></WQvData.Devices>";
  for (const std::string& loads : {"<WQvData>" + car + recorder + "</WQvData>", "<WQvData/>"s}) {
    scratch.Write("config/Local/admin/channelGroup.ini", "[ChannelGroup]\r\nGate;7=R_0;\r\n");
    scratch.Write(kFile, loads);
    const test::TraceCapture trace;
    Restart();
    store.WriteData();
    store.SaveUserData();
    // The file with a car and a recorder is far longer than 20 characters, while `<WQvData/>` has
    // 10 and holds no recorder.
    EXPECT_EQ(store.m_dataDevice.GetCount(), loads.size() > 20 ? 1 : 0) << loads;
    EXPECT_THAT(trace.Text(), Not(HasSubstr("unreadable"))) << loads;
    EXPECT_THAT(scratch.List("config"), Not(testing::Contains(HasSubstr(".damaged")))) << loads;
  }
}

TEST_F(DataFile, AFileThatCouldNotBeReadIsKeptInPlaceWithTheChannelGroups) {
  AddBus("R");
  store.WriteData();
  const std::string saved = scratch.Read(kFile);
  const std::string groups = "[ChannelGroup]\r\nGate;7=R_0;\r\n";
  scratch.Write("config/Local/admin/channelGroup.ini", groups);
  const FileCalls real = TheFileCalls();
  // The replacement below captures nothing, so it reaches the real call through a static.
  static FileCalls realOpen;
  realOpen = real;
  // As when the process is out of descriptors just as it starts.
  TheFileCalls().open = [](const char* path, int flags, mode_t mode) {
    // Only the data file fails to open; other paths go through to the real call.
    if (!std::string_view(path).ends_with("/data.xml")) return realOpen.open(path, flags, mode);
    errno = EMFILE;
    return -1;
  };
  Restart();
  // From here on the files work again. What stops the saves below is that the store knows its read
  // failed, not the fault itself.
  TheFileCalls() = real;
  EXPECT_EQ(store.m_dataDevice.GetCount(), 0);

  const test::TraceCapture trace;
  store.WriteData();
  store.SaveUserData();
  EXPECT_THAT(trace.Text(), HasSubstr("cannot save"));
  // The store is empty now, so a save would have replaced the whole fleet with nothing.
  EXPECT_EQ(scratch.Read(kFile), saved);
  EXPECT_EQ(scratch.Read("config/Local/admin/channelGroup.ini"), groups);
  EXPECT_THAT(scratch.List("config"), Not(testing::Contains(HasSubstr(".damaged"))));
}

TEST_F(DataFile, ABadStartDoesNotCostTheChannelGroupsTheirMembers) {
  const std::string groups = "[ChannelGroup]\r\nGate;7=R_0;\r\n";
  scratch.Write("config/Local/admin/channelGroup.ini", groups);
  scratch.Write(kFile, "<WQvData><WQvData.Groups><WCData");
  Restart();
  store.SaveUserData();
  // No recorder was loaded, so the group's member `R_0` refers to nothing. The copy set aside
  // still holds it.
  EXPECT_EQ(scratch.Read("config/Local/admin/channelGroup.ini.damaged"), groups);
}

TEST_F(DataFile, AFullDiskOrAKillLeavesAWholeFile) {
  for (int i = 0; i < 200; ++i) AddBus(Formatted("R%d", i));
  store.WriteData();
  const std::string saved = scratch.Read(kFile);
  {
    const test::TraceCapture trace;
    const auto fault = test::FileFault::FullDisk();
    store.WriteData();
    // One line for each file, in the form of every failed save.
    const std::string reason = std::generic_category().message(ENOSPC) + " ";
    // The expression has to match the whole trace, so any further line would fail the test.
    EXPECT_THAT(trace.Text(), testing::MatchesRegex("\nQv_File: cannot save [^\n]*data\\.xml: " + reason +
                                                    "\nQv_File: cannot save [^\n]*Map2\\.xml: " + reason));
  }
  // The delays run from 1 to 57 ms in nine steps, so that the kill comes at different moments of a
  // save.
  for (auto delay = 1ms; delay < 60ms; delay += 7ms) {
    const pid_t writer = fork();
    // Needed before the kill: a failed fork gives -1, and a signal to -1 goes to every process
    // that this one may signal.
    ASSERT_GE(writer, 0);
    while (writer == 0) store.WriteData();
    std::this_thread::sleep_for(delay);
    kill(writer, SIGKILL);
    // Only when the writer is gone for certain can the file be compared. The writer saves
    // unchanged data, so the old file and a finished new one have the same text.
    waitpid(writer, nullptr, 0);
    ASSERT_EQ(scratch.Read(kFile), saved);
  }
  store.WriteData();
  // What the killed writers left half-written is cleared away by a later save that succeeds.
  EXPECT_THAT(scratch.List("config"), Not(testing::Contains(testing::HasSubstr(".saving-"))));
}

TEST_F(DataFile, OutsideLocalModeTheFleetIsTheUsersButTheUsersAreNot) {
  CDataEnvironment::GetData()->SetIsLocal(0);
  AddBus("R");
  store.m_dataUser.Create("remote", "");
  store.WriteData();
  // Outside local mode the fleet is saved in the folder of the user, not in the shared one.
  EXPECT_TRUE(scratch.Has("config/Local/admin/data.xml") && !scratch.Has(kFile));
  Restart();
  EXPECT_EQ(store.m_dataDevice.GetCount(), 1);
  // The fleet came back from that file, but the user added beside it did not.
  EXPECT_FALSE(store.SetUser("remote"));

  store.ClearData();
  // With the data cleared there is no user left to ask. Outside local mode that allows everything,
  // in local mode nothing.
  EXPECT_TRUE(store.GetUserPermission("DvrPtz", ""));
  CDataEnvironment::GetData()->SetIsLocal(1);
  EXPECT_FALSE(store.GetUserPermission("DvrPtz", ""));
}

TEST_F(DataFile, LongNamesAndIdsComeBackWhole) {
  Restart();
  // Each text is its start plus 150 letters and 60 double-byte characters, so 270 bytes more. A
  // fixed buffer of 256 bytes would cut it, perhaps in the middle of a character.
  const auto longText = [](const char* start) {
    CString text = start + CString(std::string(150, 'x'));
    for (int i = 0; i < 60; ++i) text += "车"_ansi;
    return text;
  };
  SDataGroupInfo* group = Fleet::AddGroup(longText("group"), Fleet::AddGroup(longText("parent")));
  group->name = longText("name");
  SDataCarInfo* car = Fleet::AddCar(longText("car"), group);
  car->name = longText("car name");
  SDataDeviceInfo& recorder = *Fleet::AddRecorder(longText("recorder"), car);
  recorder.name = longText("recorder name");
  recorder.sIp = recorder.sUser = recorder.sServerIp = longText("address");
  SDataChannelGroup channels;
  CDataChannelGroup::InitData(channels);
  channels.sId = "gate";
  store.m_dataChannelGroup.AddData(channels);
  SDataChannelGroupItem member;
  // The id of the member contains the long id of the recorder, so it has to fit as well.
  member.sId = CDataChannelGroupItem::CreateId(recorder.sId, 0);
  store.m_dataChannelGroup.AddItem("gate", &member);
  const CString expected = Described(recorder) + "|" + group->name + "|" + car->name;
  store.WriteData();
  // `WriteData` saves the fleet; the channel groups need this second call.
  store.SaveUserData();

  Restart();
  const SDataDeviceInfo* loaded = store.m_dataDevice.GetData(longText("recorder"));
  ASSERT_NE(loaded, nullptr);
  const SDataGroupInfo* loadedGroup = store.m_dataGroup.GetData(longText("group"));
  EXPECT_EQ(Described(*loaded) + "|" + loadedGroup->name + "|" + loaded->parent->name, expected);
  // The car must point to the very group that the store holds, not to a copy of it.
  EXPECT_EQ(loaded->parent->parent, loadedGroup);
  EXPECT_EQ(loadedGroup->parent->sId, longText("parent"));
  EXPECT_EQ(store.m_dataChannelGroup.GetData("gate")->pItems->GetCount(), 1);
}

/// Without formatting, which would end each text at a NUL.
CString Texts(const SDataDeviceInfo& r) {
  return r.sId + '|' + r.name + '|' + r.sUser + '|' + r.channels[0].sName + '|' + r.parent->sId + '|' +
         r.parent->parent->sId;
}

TEST_F(DataFile, TextsThatHoldANulComeBackByteExact) {
  using namespace std::string_literals;
  Restart();
  // The suffix keeps the bytes after the NUL, which a plain literal would lose.
  const CString group = "a\0b"s;
  SDataGroupInfo* holder = Fleet::AddGroup(group);
  // A real NUL followed by the plain letters `_x00_`, which must come back as letters.
  holder->name = "n\0_x00_"s;
  std::vector<CString> described;
  // Both ids are "bus" up to the NUL, so code that stops there would take the two cars for one.
  for (const CString car : {"bus\0one"s, "bus\0two"s}) {
    SDataDeviceInfo& recorder = *Fleet::AddRecorder(car + "\0r"s, Fleet::AddCar(car, holder));
    recorder.name = recorder.sUser = "\0"s;
    recorder.nChannelCount = 1;
    recorder.channels[0].sName = "door\0"s;
    described.push_back(Texts(recorder));
  }
  store.WriteData();

  Restart();
  EXPECT_THAT(store.m_dataCar.GetKeys(), ElementsAre("bus\0one"s, "bus\0two"s));
  EXPECT_EQ(store.m_dataGroup.GetData(group)->name, "n\0_x00_"s);
  std::vector<CString> loaded;
  for (const SDataDeviceInfo& recorder : store.m_dataDevice) loaded.push_back(Texts(recorder));
  EXPECT_EQ(loaded, described);
}

TEST_F(DataFile, ARecorderWithAHugeNameIsSavedAtASmallMultipleOfIt) {
  constexpr std::size_t kSize = 4 << 20;
  Restart();
  SDataDeviceInfo& recorder = AddBus("bus");
  recorder.name = CString(std::string(kSize, 'n'));
  // Starts after the name is in memory, so that the growth comes from the save.
  const test::PeakGrowth growth;
  store.WriteData();
  if (test::kIsPeakMeaningful) {
    // The name has 4 MiB, so the save may take up to 32 MiB more at its peak.
    EXPECT_LT(growth.Bytes(), 8 * kSize);
  }
  Restart();
  EXPECT_EQ(store.m_dataDevice.GetData("bus")->name.GetLength(), static_cast<int>(kSize));
}

TEST_F(DataFile, EveryModeReadsTheFleetWhereItWroteIt) {
  for (const int mode : {0, 1, 2, -1}) {
    CDataEnvironment::GetData()->SetIsLocal(mode);
    AddBus("R");
    store.WriteData();
    const bool isLocal = scratch.Has(kFile);
    // Exactly one of the two files may exist.
    EXPECT_NE(isLocal, scratch.Has("config/Local/admin/data.xml")) << mode;
    // Only mode 0 is not local; the other values, even -1, count as local.
    EXPECT_EQ(isLocal, mode != 0) << mode;
    Restart();
    EXPECT_EQ(store.m_dataDevice.GetCount(), 1) << mode;
    // Both places and the store are emptied, so that no mode finds what the one before it left.
    // Removing a file that is not there does no harm.
    fs::remove(scratch.Native(kFile));
    fs::remove(scratch.Native("config/Local/admin/data.xml"));
    Fleet::Empty();
  }
}

TEST(Converters, CarryFoldersAndChannelGroups) {
  CDataFileDvrGroup folders;
  folders.AddData("root", EQvDataType_Folder_Main);
  WSDataFileDvrGroup folderObject;
  WriteFileDvrGroupObject(*folders.AddData("\\CLIPS\\", EQvDataType_Folder), folderObject);
  SDataFileDvrGroup folder;
  // The object carries only the id of the parent, so the reader looks the folder up in the given
  // list.
  ReadFileDvrGroupObject(folderObject, folder, folders);
  EXPECT_EQ(folder.sPath + folder.name + folder.parent->sId, "\\CLIPS\\\\CLIPS\\root");

  CDataFileDvrGroupItem items;
  WSDataFileDvrGroupItem itemObject;
  WriteFileDvrGroupItemObject(*items.AddData(&folder, "a", "data", EQvDataType_Folder_Item, 1), itemObject);
  SDataFileDvrGroupItem item;
  // The reader does not touch the name of an item, so this one has to survive.
  item.name = "kept";
  ReadFileDvrGroupItemObject(itemObject, item, folders);
  // The id is made of the folder's path, an underscore and the item's name: `\CLIPS\_a`.
  EXPECT_EQ(item.sId + item.name + item.sData + item.parent->sId, "\\CLIPS\\_akeptdata\\CLIPS\\");

  SDataChannelGroup group;
  group.sId = "G";
  group.name = "gate";
  WSDataChannelGroup groupObject;
  WriteChannelGroupObject(group, groupObject);
  // The group is emptied before the call, so its id and name can only come from the object.
  ReadChannelGroupObject(groupObject, group = {});
  SDataChannelGroupItem member;
  member.sId = "D1_2";
  WSDataChannelInfo memberObject;
  WriteChannelGroupItemObject(member, memberObject, group.sId);
  CString prefix;
  ReadChannelGroupItemObject(memberObject, member, prefix);
  // The object's id joins group and member as `G_D1_2`. Reading splits it at the first underscore,
  // so the member keeps the one inside its own id.
  EXPECT_EQ(Formatted("%s %s %s %s", group.name, memberObject.GetId(), prefix, member.sId), "gate G_D1_2 G D1_2");
}

}  // namespace
}  // namespace dqv
