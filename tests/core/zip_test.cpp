#include "dqv/core/fzip.h"
#include "support/childprocess.h"
#include "support/filefault.h"
#include "testing.h"

namespace dqv {
namespace {

class Zip : public testing::Test {
 protected:
  /// Runs Python in the scratch folder, with `z` open on a.zip.
  std::string Python(const char* mode, const std::string& code) {
    const auto result = test::RunProcess(
        {"python3", "-c", "import zipfile\nwith zipfile.ZipFile('a.zip', '"s + mode + "') as z:\n  " + code},
        scratch.Native());
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
  }

  int Pack(const char* source) { return CFZip::ZipCompress(scratch.Path(source), scratch.Path("a.zip")); }
  int Unpack() { return CFZip::ZipExtract(scratch.Path("a.zip"), scratch.Path("out")); }

  test::ScratchFolder scratch;
  const std::string clip = std::string(300000, '\0') + "\r\n\x1A";
};

TEST_F(Zip, OtherToolsReadOurArchives) {
  scratch.Write("in/sub/clip.avi", clip);
  scratch.Write("in/.hidden/x", "");
  scratch.Write("in/top", "");
  std::filesystem::create_directory(scratch.Native("in/empty"));
  ASSERT_TRUE(Pack("in/"));

  EXPECT_EQ(Python("r",
                   "for i in z.infolist(): print(i.filename, i.external_attr, i.compress_type, len(z.read(i)), "
                   "i.compress_size >= i.file_size, len(i.extra), sum(i.date_time))"),
            "empty 16 8 0 True 0 1980\nsub 16 8 0 True 0 1980\nsub\\clip.avi 0 8 300003 True 0 1980\n"
            "top 0 8 0 True 0 1980\n");
  EXPECT_EQ(test::RunProcess({"unzip", "-t", "a.zip"}, scratch.Native()).status, 0);
  EXPECT_EQ(test::RunProcess({"unzip", "-p", "a.zip", "*clip.avi"}, scratch.Native()).output, clip);
}

TEST_F(Zip, RoundTripsFoldersFilesAndAnyName) {
  for (const std::string name : {"in/乗/车.avi", "in/🚌", "in/twin", "in/TWIN"}) scratch.Write(name, name + clip);
  std::filesystem::create_directory(scratch.Native("in/empty"));
  ASSERT_TRUE(Pack("in") && Unpack());
  EXPECT_EQ(scratch.List("out"), scratch.List("in"));
  EXPECT_EQ(scratch.Read("out/乗/车.avi"), scratch.Read("in/乗/车.avi"));

  ASSERT_TRUE(Pack("in/乗/车.AVI") && Unpack());
  EXPECT_TRUE(scratch.Has("out/车.avi"));
  ASSERT_TRUE(Pack("in/empty") && Unpack());
}

TEST_F(Zip, DoesNotPackItself) {
  scratch.Write("f", "x");
  ASSERT_TRUE(Pack("") && Pack(""));
  EXPECT_EQ(Python("r", "print(*z.namelist())"), "f\n");
}

TEST_F(Zip, ReadsOtherToolsArchives) {
  scratch.Write("in/车/clip.avi", clip);
  ASSERT_EQ(test::RunProcess({"zip", "-r", "a.zip", "in"}, scratch.Native()).status, 0);
  ASSERT_TRUE(Unpack());
  EXPECT_EQ(scratch.Read("out/in/车/clip.avi"), clip);

  Python("w", "z.writestr('no/parents/\\u8f66', 'x'); z.writestr(zipfile.ZipInfo('folder/'), '')");
  ASSERT_TRUE(Unpack());
  EXPECT_EQ(scratch.Read("out/no/parents/车"), "x");
  EXPECT_TRUE(std::filesystem::is_directory(scratch.Native("out/folder")));

  // A file that a save's sweep would take for a killed writer's temporary keeps its bytes under another first letter.
  Python("w",
         "z.writestr('d/.saving-4000000-abcdefghijkl-x', 'kept'); z.writestr('d/.SAVING-1-abcdefghijkl-x', 'too')");
  ASSERT_TRUE(Unpack());
  EXPECT_EQ(scratch.Read("out/d/_saving-4000000-abcdefghijkl-x") + scratch.Read("out/d/_SAVING-1-abcdefghijkl-x"),
            "kepttoo");
}

TEST_F(Zip, UnpacksEntriesWithSixtyFourBitFields) {
  scratch.Write("in/clip", clip);
  // The lowered limit gives small entries the form of those beyond 4 GiB.
  Python("w",
         "zipfile.ZIP64_LIMIT = 10; z.write('in/clip', 'stored'); z.write('in/clip', 'packed', zipfile.ZIP_DEFLATED); "
         "z.writestr('late', 'x')");
  ASSERT_TRUE(Unpack());
  EXPECT_TRUE(scratch.Read("out/stored") == clip && scratch.Read("out/packed") == clip);
  EXPECT_EQ(scratch.Read("out/late"), "x");

  std::string archive = scratch.Read("a.zip");
  archive[1000] ^= 1;
  scratch.Write("a.zip", archive);
  EXPECT_FALSE(Unpack());
  EXPECT_TRUE(scratch.Read("out/stored") == clip);
}

TEST_F(Zip, PacksMoreEntriesThanSixteenBitsCount) {
  std::filesystem::create_directory(scratch.Native("in"));
  for (int number = 0; number < 256; ++number) {
    scratch.Write("leaf/" + std::to_string(number), "");
    std::filesystem::create_symlink("../leaf", scratch.Native("in/" + std::to_string(number)));
  }
  ASSERT_TRUE(Pack("in"));
  EXPECT_THAT(test::RunProcess({"unzip", "-Zh", "a.zip"}, scratch.Native()).output, HasSubstr("entries: 65792"));
  EXPECT_EQ(Python("r", "print(len(z.namelist()))"), "65792\n");
}

TEST_F(Zip, UnpacksEntriesBeyondASaturatedCount) {
  Python("w", "[z.writestr(zipfile.ZipInfo('d/'), '') for _ in range(65536)]; z.writestr('last', 'x')");
  std::string archive = scratch.Read("a.zip");
  const std::size_t wideRecords = archive.rfind("PK\6\6");
  scratch.Write("a.zip", archive.erase(wideRecords, archive.rfind("PK\5\6") - wideRecords));
  ASSERT_TRUE(Unpack());
  EXPECT_TRUE(scratch.Has("out/last"));
}

TEST_F(Zip, NothingLandsOutsideTheTarget) {
  scratch.Write("out/keep", "");
  scratch.Write("victim", "safe");
  std::filesystem::create_symlink("..", scratch.Native("out/up"));
  std::filesystem::create_symlink("../victim", scratch.Native("out/alias"));
  for (const std::string& name : {"../evil"s, "a\\..\\..\\evil"s, scratch.Native("evil"), "\\evil"s, "C:evil"s,
                                  "up/evil"s, "alias"s, std::string(130, 'a') + "/" + std::string(129, 'b')}) {
    Python("w", "z.writestr(zipfile.ZipInfo(r'" + name + "'), 'evil')");
    EXPECT_FALSE(Unpack()) << name;
  }
  EXPECT_THAT(scratch.List(), ElementsAre("a.zip", "out/", "out/alias", "out/keep", "out/up", "victim"));
  EXPECT_EQ(scratch.Read("victim"), "safe");
}

TEST_F(Zip, DamageLeavesNoHalfWrittenFile) {
  scratch.Write("in/clip", clip);
  ASSERT_TRUE(Pack("in"));
  std::string archive = scratch.Read("a.zip");
  archive[1000] ^= 1;
  for (const std::string& damaged : {archive, archive.substr(0, archive.size() / 2), ""s}) {
    scratch.Write("a.zip", damaged);
    EXPECT_FALSE(Unpack());
    EXPECT_THAT(scratch.List("out"), IsEmpty());
  }
  EXPECT_FALSE(CFZip::ZipExtract(nullptr, "x") || CFZip::ZipCompress("x", nullptr));
}

TEST_F(Zip, AFailedPackingKeepsTheEarlierArchive) {
  EXPECT_FALSE(Pack("missing"));
  EXPECT_FALSE(scratch.Has("a.zip"));
  EXPECT_FALSE(Pack("missing/"));
  EXPECT_EQ(Python("r", "print(z.namelist())"), "[]\n");

  scratch.Write("in/clip", clip);
  const test::Failures failures =
      test::FailEachCall([&] { scratch.Write("a.zip", "earlier"); }, [&] { return Pack("in") != 0; },
                         [&](bool packed) { ASSERT_EQ(scratch.Read("a.zip") == "earlier", !packed); });
  EXPECT_THAT(failures.harmless, ElementsAre("flock", "fchown", "open", "fsync"))
      << "the temporary's lock, the group, and syncing the folder";
  const auto fault = test::FileFault::FullDisk();
  EXPECT_FALSE(Unpack());
}

}  // namespace
}  // namespace dqv
