#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "dqv/core/fzip.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/path.h"
#include "measure.h"
#include "support/childprocess.h"
#include "support/scratchenvironment.h"

using namespace dqv;
using namespace dqv::bench;

namespace {

Work Repeated(const Work& work) {
  return [=] {
    for (int i = 0; i < 100'000; ++i) work();
  };
}

void MeasureSettings() {
  CString text = "[Section]\r\n";
  for (int key = 0; key < 200; ++key) text += Formatted("Key%d=%d\r\n", key, key);
  const test::ScratchEnvironment scratch(text);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  const Work bareStat = Repeated([native = scratch.Native("program.ini")] {
    struct stat status {};
    Require(stat(native.c_str(), &status) == 0, "stat");
  });
  const CFIniFile ini(scratch.Path("program.ini"));
  const Work read = Repeated([&] { Require(ini.GetDataInt("Section", "Key150", 0) == 150, "INI read"); });
  Report("INI read of 200 keys / stat", Ratio(read, bareStat), 3);

  const Work layered =
      Repeated([] { Require(CDataEnvironment::GetData()->GetIniData("Section", "Key150", 0) == 150, "setting"); });
  Report("two-layer settings read / stat", Ratio(layered, bareStat), 6);
}

void MeasureZip() {
  const test::ScratchFolder scratch;
  std::vector<std::uint64_t> mebibyte(1 << 17);
  std::ranges::generate(mebibyte, std::mt19937_64());
  std::filesystem::create_directory(scratch.Native("in"));
  for (int file = 0; file < 4; ++file) {
    std::ofstream clip(scratch.Native("in/clip" + std::to_string(file)));
    for (int i = 0; i < 64; ++i) clip.write(reinterpret_cast<const char*>(mebibyte.data()), 1 << 20);
  }
  sync();
  const auto run = [&](const std::vector<std::string>& command) {
    Require(test::RunProcess(command, scratch.Native()).status == 0, command[0].c_str());
  };

  ResetPeakMemory();
  const double memoryBefore = PeakMemoryMiB();
  const Work pack = [&] { Require(CFZip::ZipCompress(scratch.Path("in"), scratch.Path("ours.zip")), "pack"); };
  const Work zip = [&] {
    std::filesystem::remove(scratch.Native("theirs.zip"));
    run({"zip", "-0qr", "theirs.zip", "in"});
  };
  Report("pack 256 MiB / zip -0", Ratio(pack, zip, 3), 1.5);

  const Work unpack = [&] { Require(CFZip::ZipExtract(scratch.Path("ours.zip"), scratch.Path("ours")), "unpack"); };
  Report("unpack 256 MiB / unzip",
         Ratio(
             unpack,
             [&] {
               run({"unzip", "-qo", "ours.zip", "-d", "theirs"});
             },
             3),
         1.5);
  Report("memory added by packing and unpacking", PeakMemoryMiB() - memoryBefore, 8, "MiB");
}

/// On a RAM disk where there is one, since syncing each file costs the same however full the folder is, and on a busy
/// disk would hide the cost that grows with it.
std::unique_ptr<test::ScratchFolder> FolderInMemory() {
  const char* previous = std::getenv("TMPDIR");
  const std::string kept = previous != nullptr ? previous : "";
  if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
  auto folder = std::make_unique<test::ScratchFolder>();
  if (previous != nullptr) {
    setenv("TMPDIR", kept.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  return folder;
}

void MeasureSavesInOneFolder() {
  const std::unique_ptr<test::ScratchFolder> scratchInMemory = FolderInMemory();
  const test::ScratchFolder& scratch = *scratchInMemory;
  int runs = 0;
  const auto createAndReplace = [&](int count) -> Work {
    return [&, count] {
      // A folder of its own for each run, so that each starts empty.
      const CString folder = scratch.Path(std::to_string(++runs)) + "\\";
      Require(CreateFolders(folder), "folder");
      for (const char* content : {"new", "replaced"}) {
        for (int file = 0; file < count; ++file) Require(SaveFile(folder + Formatted("clip%d", file), content), "save");
      }
    };
  };
  // A single small run would mostly pay for what the large one has just left behind.
  const Work tenSmall = [small = createAndReplace(2'000)] {
    for (int run = 0; run < 10; ++run) small();
  };
  Report("create and replace 20,000 files in one folder / 2,000", 10 * Ratio(createAndReplace(20'000), tenSmall, 3),
         13);
}

}  // namespace

int main() {
  MeasureSettings();
  MeasureZip();
  MeasureSavesInOneFolder();
}
