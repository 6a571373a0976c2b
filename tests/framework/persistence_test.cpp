/*
 * Checks that records and streams survive being saved as XML and loaded again, and what happens
 * when the file, the disk or the module fails. Each test has its own scratch folder and mostly
 * works on one file in it. Records are saved and loaded through a root or by themselves, while the
 * stream tests build the tree of nodes directly. Loading must keep what is sound, and a failed
 * load or save must leave the record and the file as they were.
 */
#include "dqv/framework/classregistry.h"
#include "dqv/platform/base/internal/module.h"
#include "dqv/store/schema.h"
#include "support/childprocess.h"
#include "support/filefault.h"
#include "support/peakmemory.h"
#include "testing.h"

namespace dqv {
namespace {

class Persistence : public testing::Test {
 protected:
  static std::unique_ptr<IDVRStream> NewStream() {
    return std::unique_ptr<IDVRStream>(dynamic_cast<IDVRStream*>(CreateObject("IDVRStream", nullptr, 1)));
  }

  void ExpectWellFormed() {
    // An outside parser decides, since our own reader might accept the same mistakes that our
    // writer makes.
    const auto result = test::RunProcess({"xmllint", "--noout", scratch.Native("a.xml")});
    EXPECT_EQ(result.status, 0) << result.output;
  }

  test::ScratchFolder scratch;
  // Initialized from the folder, so it has to be declared after it.
  const CString path = scratch.Path("a.xml");
};

TEST_F(Persistence, ARootIsAReadableTreeOfElements) {
  WCDataGroupInfo groups;
  WCDataUserItem users;
  auto* group = new WSDataGroupInfo;
  group->SetName("北线 <1>"_ansi);
  group->SetType(-3);
  // The car takes number 0 in the list of groups but is of another class, so it is not written.
  // The group has number 1 here and 0 after loading, as the numbers are not saved.
  groups.Insert(new WSDataCarInfo, -1);
  groups.Insert(group, -1);
  WQvData root;
  root.SetGroups(&groups);
  root.SetUserItem(&users);
  ASSERT_EQ(root.SaveToFile(path), 0);
  EXPECT_EQ(scratch.Read("a.xml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<WQvData>
  <WQvData.Groups>
    <WCDataGroupInfo>
      <WSDataGroupInfo Id="" Name="北线 &lt;1>" ParentId="" Type="-3" />
    </WCDataGroupInfo>
  </WQvData.Groups>
  <WQvData.UserItem>
    <WCDataUserItem />
  </WQvData.UserItem>
</WQvData>
)");

  WQvData loaded;
  ASSERT_EQ(loaded.LoadFromFile(path), 0);
  EXPECT_EQ(loaded.GetGroups()->GetRefCount(), 1);
  EXPECT_EQ(loaded.GetGroups()->FindItem(0)->GetName(), group->GetName());
  EXPECT_EQ(loaded.GetGroups()->FindItem(0)->GetType(), -3);
  EXPECT_EQ(loaded.GetUserItem()->GetCount(), 0);
  EXPECT_EQ(loaded.GetCars(), nullptr);
}

TEST_F(Persistence, ARootReleasesTheListsThatItLoaded) {
  WCDataGroupInfo groups;
  WQvData saved;
  saved.SetGroups(&groups);
  ASSERT_EQ(saved.SaveToFile(path), 0);
  auto loaded = std::make_unique<WQvData>();
  ASSERT_EQ(loaded->LoadFromFile(path), 0);
  WCDataGroupInfo* list = loaded->GetGroups();
  list->AddRef();
  loaded->Clone()->Release();
  // One reference is the root's and one is ours; the clone has returned its own. Once the root
  // ends, our Release() is the last.
  EXPECT_EQ(list->GetRefCount(), 2);
  loaded.reset();
  EXPECT_EQ(list->Release(), 0);
}

TEST_F(Persistence, EveryByteStringComesBack) {
  // Some of these look like the writer's own escapes, such as "_x41_", and would come back as
  // other text if they were not escaped themselves. The loop adds the 255 by 255 pairs of non-zero
  // bytes. Each text serves as node name, value name and value.
  CStringArray texts = {" a\t\r\n b ", "_x41_", "_x41\x01", "_x", "乗_x5F_"_ansi, "&amp;\"'", "9 a:b", ""};
  for (int first = 1; first < 256; ++first) {
    CString pairs;
    for (int second = 1; second < 256; ++second) pairs += Formatted("%c%c ", first, second);
    texts.Add(pairs);
  }
  const auto saved = NewStream();
  for (const CString& text : texts) DVRStreamWrite(saved->AddChild(text), text, text);
  ASSERT_EQ(saved->SaveFile(path), 0);
  ExpectWellFormed();

  const auto loaded = NewStream();
  ASSERT_EQ(loaded->LoadFile(path), 0);
  IDVRStream* node = loaded->GetFirstChild();
  for (const CString& text : texts) {
    CString value;
    ASSERT_TRUE(DVRStreamReadWhole(node, text, value));
    ASSERT_EQ(value, text);
    ASSERT_EQ(node->GetName(), text);
    node = loaded->GetNextChild();
  }
  EXPECT_EQ(node, nullptr);
}

TEST_F(Persistence, ABuiltTreeIsSavedAsALoadedOneIs) {
  CString bytes;
  for (int byte = 1; byte < 256; ++byte) bytes += static_cast<char>(byte);
  const auto build = [&] {
    auto root = NewStream();
    root->SetName("Root Name");
    DVRStreamWrite(root.get(), "first", CString("replaced"));
    // Written as a difference because 2147483648 does not fit an int, so its negation would not be
    // one either.
    DVRStreamWrite(root.get(), "count", -2147483647 - 1);
    IDVRStream* early = root->AddChild("early");
    IDVRStream* late = root->AddChild("late");
    DVRStreamWrite(late, "bytes", bytes);
    // The nodes are filled out of document order, and a value is written twice. The file must
    // still follow the order in which children and values were first added.
    DVRStreamWrite(early, "after its sibling", CString("<&\"'>"));
    DVRStreamWrite(root.get(), "first", CString("kept in its place"));
    IDVRStream* inner = early->AddChild("inner")->AddChild("");
    DVRStreamWrite(inner, "deep", 7);
    root->AddChild("last");
    return root;
  };
  ASSERT_EQ(build()->SaveFile(path), 0);
  const std::string built = scratch.Read("a.xml");
  EXPECT_THAT(built, HasSubstr("<Root_x20_Name first=\"kept in its place\" count=\"-2147483648\">\n  <early"));

  const auto loaded = NewStream();
  ASSERT_EQ(loaded->LoadFile(path) + loaded->SaveFile(scratch.Path("b.xml")), 0);
  EXPECT_EQ(scratch.Read("b.xml"), built);

  // Reading turns the built tree into the loaded form, which changes nothing either.
  const auto read = build();
  int count = 0;
  EXPECT_TRUE(DVRStreamRead(read.get(), "count", count));
  DVRStreamWrite(read->GetFirstChild(), "added", 1);
  ASSERT_EQ(read->SaveFile(scratch.Path("c.xml")), 0);
  std::string expected = built;
  const std::string_view sibling = "&lt;&amp;&quot;'>\"";
  // The new value belongs right after the last one of the first child, so it is put behind that
  // value's closing quote.
  expected.insert(expected.find(sibling) + sibling.size(), " added=\"1\"");
  EXPECT_EQ(scratch.Read("c.xml"), expected);
}

TEST_F(Persistence, ALongValueCostsASmallMultipleOfItsText) {
  constexpr std::size_t kSize = 4 << 20;
  const CString text(std::string(kSize, 'n'));
  for (const bool isLongValueFirst : {true, false}) {
    SCOPED_TRACE(isLongValueFirst ? "a long value, then short ones" : "short values, then a long one, then more");
    const auto root = NewStream();
    const test::PeakGrowth growth;
    IDVRStream* node = root->AddChild("recorder");
    if (!isLongValueFirst) DVRStreamWrite(node, "first", CString("short"));
    DVRStreamWrite(node, "name", text);
    for (int i = 0; i < 100; ++i) DVRStreamWrite(node, ("value" + std::to_string(i)).c_str(), i);
    ASSERT_EQ(root->SaveFile(path), 0);
    if (test::kIsPeakMeaningful) {
      // The bound is 32 MiB for a text of 4 MiB. Keeping a new copy of the text at each of the 100
      // short writes would take 400 MiB.
      EXPECT_LT(growth.Bytes(), 8 * kSize);
    }
  }
  const auto loaded = NewStream();
  CString name;
  ASSERT_EQ(loaded->LoadFile(path), 0);
  EXPECT_TRUE(DVRStreamReadWhole(loaded->GetFirstChild(), "name", name) && name == text);
}

TEST_F(Persistence, TheNamesThatANodeHandsOutLastAsLongAsTheStream) {
  const auto root = NewStream();
  IDVRStream* child = root->AddChild("Front Door");
  const char* const rootName = root->GetName();
  const char* const childName = child->GetName();
  int value = 0;
  EXPECT_FALSE(DVRStreamRead(root.get(), "absent", value));  // Reading turns a built tree into a loaded one.
  const char* const loadedName = child->GetName();
  child->SetName("Back Door");
  // These pointers were taken before the tree changed its form and before the child was renamed,
  // and must still show the old names.
  EXPECT_STREQ(rootName, "IDVRStream");
  EXPECT_STREQ(childName, "Front Door");
  EXPECT_STREQ(loadedName, "Front Door");
  EXPECT_STREQ(child->GetName(), "Back Door");
}

TEST_F(Persistence, StringPropertiesComeBackWhole) {
  CString text;
  for (int i = 0; i < 200; ++i) text += "车"_ansi;
  WSDataDeviceInfo saved;
  saved.SetName(text);
  // The character takes two bytes, so 255 bytes end in the middle of one: 127 whole characters and
  // a lone byte, which must come back too.
  saved.SetParentId(text.Left(255));
  saved.SetKey(text);
  WSDataDeviceInfo loaded;
  ASSERT_EQ(saved.SaveToFile(path) + loaded.LoadFromFile(path), 0);
  EXPECT_EQ(loaded.GetName() + loaded.GetKey(), text + text);
  EXPECT_EQ(loaded.GetParentId(), text.Left(255));
}

TEST_F(Persistence, PropertiesReadWriteAndCompareSingleValues) {
  const auto node = NewStream();
  WSDataGroupInfo group;
  group.SetId("replaced");
  // The name passed to Write() is not used: the value goes under the property's own name, "Id",
  // and the second write replaces the first.
  group.Id.Write(node.get(), "ignored");
  group.SetId("G1");
  group.Id.Write(node.get(), "ignored");
  group.SetType(4);
  // "G1" is not a number, so the type keeps its 4. A null name further down leaves the property
  // alone as well.
  group.Type.Read(node.get(), "Id", &group);
  group.Name.Read(node.get(), "Id", &group);
  group.Name.Read(node.get(), nullptr, &group);
  EXPECT_EQ(group.GetName(), "G1");
  EXPECT_EQ(group.GetType(), 4);
  EXPECT_TRUE(group.Name.EqualsStream(node.get(), "Id"));
  EXPECT_FALSE(group.ParentId.EqualsStream(node.get(), "Id") || group.Id.EqualsStream(node.get(), "ignored"));

  IDVRStream* holder = node->AddChild("IDVRStream.Groups");
  EXPECT_EQ(FindChildObject(node.get(), "Groups.LIST"), holder);
}

TEST_F(Persistence, WhatIsSoundLoadsAmongWhatIsNot) {
  std::string deep;
  // A reader that called itself for each level could run out of stack at this depth.
  for (int i = 0; i < 100'000; ++i) deep += "<WCDataGroupInfo>";
  for (int i = 0; i < 100'000; ++i) deep += "</WCDataGroupInfo>";
  const std::string groups = "<WCDataGroupInfo>text<Unknown/><a.b.WSDataGroupInfo Id='dotted'/><b./><XmlStream/>" +
                             deep + "<WSDataGroupInfo Id='\xB3\xB5' Type='99999999999'/></WCDataGroupInfo>";
  scratch.Write("a.xml", "<Any><Any.Groups>" + groups +
                             "</Any.Groups><Any.Cars><WQvData/></Any.Cars><Any.Devices><Unknown/></Any.Devices>"
                             "<Any.UserItem><x.WCDataUserItem><y.WSDataUserItem Name='u'/></x.WCDataUserItem>"
                             "</Any.UserItem></Any>");
  WCDataCarInfo cars;
  WCDataDeviceInfo devices;
  WQvData root;
  root.SetCars(&cars);
  root.SetDevices(&devices);
  ASSERT_EQ(root.LoadFromFile(path), 0);
  // Prefixes up to the last dot are dropped, and text and unknown elements are passed over. Three
  // items result, with "dotted" as number 0 and the group whose type is too large for an int as
  // number 2.
  EXPECT_EQ(root.GetGroups()->GetCount(), 3);
  EXPECT_EQ(root.GetGroups()->FindItem(0)->GetId(), "dotted");
  EXPECT_EQ(root.GetGroups()->FindItem(2)->GetId(), "车"_ansi);
  // A known class of the wrong kind clears the list that was set, while an unknown class leaves it
  // in place.
  EXPECT_EQ(root.GetCars(), nullptr);
  EXPECT_EQ(root.GetDevices(), &devices);
  ASSERT_NE(root.GetUserItem(), nullptr);
  EXPECT_EQ(root.GetUserItem()->FindItem(0)->GetName(), "u");
}

TEST_F(Persistence, FailuresChangeNeitherTheRecordNorTheFile) {
  WSDataGroupInfo group;
  group.SetId("kept");
  EXPECT_GT(group.LoadFromFile(path), 0);
  // The last text gives an Id before it breaks off, so values must not reach the record until the
  // whole file has been read.
  for (const char* damaged : {"", "text", "<a Id='lost'><b>"}) {
    EXPECT_GT(group.LoadFromFile(scratch.Write("a.xml", damaged)), 0) << damaged;
  }
  EXPECT_EQ(group.GetId(), "kept");

  const auto fault = test::FileFault::FullDisk();
  EXPECT_GT(group.SaveToFile(path), 0);
  EXPECT_EQ(scratch.Read("a.xml"), "<a Id='lost'><b>");
}

TEST_F(Persistence, WithoutTheModuleObjectsWorkButFilesDoNot) {
  if (getenv("DQV_WITHOUT_MODULE") == nullptr) {
    // Run this same test again, on a copy of the libraries that has no module beside it.
    for (const std::string name : {"libDQvPlatform.so.1", "libDQvPublicData.so.1"}) {
      std::filesystem::copy_file(DQV_LIBRARY_FOLDER "/" + name, scratch.Native(name));
    }
    const auto result = test::RunProcess({"env", "DQV_WITHOUT_MODULE=1", "LD_LIBRARY_PATH=" + scratch.Native(),
                                          ExecutablePath().str(), "--gtest_filter=*WithoutTheModule*"});
    // The exit status alone would not do, because a filter that matches no test also ends with 0.
    EXPECT_THAT(result.output, HasSubstr("[  PASSED  ] 1 test"));
    EXPECT_EQ(result.status, 0);
    return;
  }
  EXPECT_EQ(GetLIBMgr(), nullptr);
  EXPECT_EQ(FindClassObject("WQvData", "", IZEZEVI::kByName), nullptr);
  // Creating a record works without the manager, although looking up its class through the manager
  // does not.
  const ObjectPtr<WQvData> root(DVRObjectCast<WQvData>(CreateObject("WQvData", nullptr, IZEZEVI::kByName)));
  EXPECT_EQ(root->SaveToFile(path), -1);
  EXPECT_THAT(scratch.List(), IsEmpty());
  // Even a sound file gives -1 here, unlike the positive results for a missing or damaged one.
  EXPECT_EQ(root->LoadFromFile(scratch.Write("a.xml", "<WQvData/>")), -1);
}

}  // namespace
}  // namespace dqv
