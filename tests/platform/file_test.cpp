#include "dqv/platform/base/file.h"

#include <sys/stat.h>

#include "dqv/platform/base/path.h"
#include "dqv/platform/base/save.h"
#include "support/filefault.h"
#include "testing.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

TEST(Path, EveryNativeNameSurvivesTheRoundTripEvenInUpperCase) {
  const test::ScratchFolder scratch;
  for (const std::string name : {"plain", "车队", "乗", "🚌", "bad\xFF", "back\\slash", "star*5C", "c:", "Ünï"}) {
    scratch.Write(name + "/f", name);
    CString path = scratch.Path(name + "/f");
    EXPECT_EQ(ToNativePath(path).str(), scratch.Native(name + "/f"));
    EXPECT_EQ(ReadWholeFile(path.MakeUpper()), name);
    EXPECT_EQ(ToExactNativePath(FromNativePath(Utf8View(name))).str(), name);
  }
}

TEST(Path, PrefersTheExactNameAndKeepsWhatMatchesNothing) {
  const test::ScratchFolder scratch;
  scratch.Write("Dir/a", "lower");
  scratch.Write("Dir/A", "upper");
  EXPECT_EQ(ReadWholeFile(scratch.Path() + "DIR/a"), "lower");
  EXPECT_EQ(ReadWholeFile(scratch.Path() + "dir\\A"), "upper");
  EXPECT_EQ(ToNativePath(scratch.Path() + "DIR\\New\\x").str(), scratch.Native("Dir/New/x"));
}

TEST(Path, ForeignPathsNameNothing) {
  for (const CString& path :
       {CString(), CString("C:\\a"), CString("\\\\server\\share"), CString("a\0b", 3), CString("\\tmp\\\x81")}) {
    EXPECT_EQ(ToNativePath(path), ""_utf8) << path;
    EXPECT_FALSE(CreateFolders(path));
    EXPECT_FALSE(SaveFile(path, "x"));
  }
  EXPECT_EQ(ToExactNativePath("a*2F*2E*2E*00"), "a*2F*2E*2E*00"_utf8);
}

TEST(Path, SafeNamesStayOneComponent) {
  EXPECT_EQ(ToSafeFileName(R"(a/\:*?"<>|b)"), "a_________b");
  EXPECT_EQ(ToSafeFileName(".."), "__");
  EXPECT_EQ(ToSafeFileName("乗.1"_ansi), "乗.1"_ansi);
  EXPECT_EQ(ToSafeFileName("a\x81"), "a_");
}

TEST(File, ReadsOnlyRegularFiles) {
  const test::ScratchFolder scratch;
  ASSERT_EQ(mkfifo(scratch.Native("pipe").c_str(), 0600), 0);
  EXPECT_EQ(ReadWholeFile(scratch.Path("pipe")), std::nullopt);
  EXPECT_EQ(ReadWholeFile(scratch.Path()), std::nullopt);
  EXPECT_THROW(CFile{scratch.Path("missing")}, CFileException);
  EXPECT_FALSE(SaveFile(scratch.Path("pipe"), "x"));
  EXPECT_TRUE(fs::is_fifo(scratch.Native("pipe")));
}

TEST(Save, AnyFailingCallLeavesTheOldContentAndNoLitter) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Write("data", "old");
  int call = 0;
  for (;; ++call) {
    const auto fault = test::FileFault::AtCall(call);
    const bool saved = SaveFile(path, "new");
    EXPECT_EQ(saved, !fault.HasStruck());
    EXPECT_EQ(scratch.Read("data"), saved ? "new" : "old");
    EXPECT_THAT(scratch.List(), ElementsAre("data"));
    if (!fault.HasStruck()) break;
  }
  EXPECT_EQ(call, 6) << "open, fchmod, write, fsync, close and rename";
}

TEST(Save, KeepsPermissionsAndFollowsLinks) {
  const test::ScratchFolder scratch;
  scratch.Write("real/data", "old");
  fs::permissions(scratch.Native("real/data"), fs::perms{0640});
  fs::create_symlink("real/data", scratch.Native("link"));
  ASSERT_TRUE(SaveFile(scratch.Path("link"), "new"));
  EXPECT_TRUE(fs::is_symlink(scratch.Native("link")));
  EXPECT_EQ(scratch.Read("real/data"), "new");
  EXPECT_EQ(fs::status(scratch.Native("real/data")).permissions(), fs::perms{0640});
}

TEST(Save, CanRefuseToReplace) {
  const test::ScratchFolder scratch;
  const SaveOptions once = {.mode = 0600, .mayReplace = false};
  EXPECT_TRUE(SaveFile(scratch.Path("key"), "first", once));
  EXPECT_FALSE(SaveFile(scratch.Path("key"), "second", once));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(scratch.Read("key"), "first");
  EXPECT_EQ(fs::status(scratch.Native("key")).permissions(), fs::perms{0600});
}

TEST(Save, SetsADamagedFileAsideOnceAndKeepsEarlierOnes) {
  const test::ScratchFolder scratch;
  const CString path = scratch.Write("data", "first wreck");
  NoteLoadResult(path, false);
  ASSERT_TRUE(SaveFile(path, "good") && SaveFile(path, "second wreck"));
  NoteLoadResult(CString(path).MakeUpper(), false);
  ASSERT_TRUE(SaveFile(path, "repaired"));
  NoteLoadResult(path, false);
  NoteLoadResult(path, true);
  ASSERT_TRUE(SaveFile(path, "last"));

  EXPECT_THAT(scratch.List(), ElementsAre("data", "data.damaged", "data.damaged.2"));
  EXPECT_EQ(scratch.Read("data.damaged"), "first wreck");
  EXPECT_EQ(scratch.Read("data.damaged.2"), "second wreck");
}

}  // namespace
}  // namespace dqv
