#include <algorithm>
#include <filesystem>

#include "dqv/download/kxdownload.h"
#include "dqv/hub/dvrhub.h"
#include "measure.h"
#include "support/scratchfolder.h"
#include "support/simulator.h"

using namespace dqv;
using namespace dqv::bench;

namespace {

constexpr std::uintmax_t kClipSize = 1 << 30;

/// Times one way of fetching the clip into an empty folder.
double Fetching(const std::function<bool(const test::ScratchFolder&)>& fetch) {
  const test::ScratchFolder folder;
  const double seconds = Seconds([&] { Require(fetch(folder), "fetching the clip"); });
  Require(std::filesystem::file_size(folder.Native(folder.List().at(0))) == kClipSize, "the size of the clip");
  return seconds;
}

}  // namespace

int main() {
  test::Simulator simulator;
  NetDeviceInfo info = simulator.AddRecorder("D1", {{"clipSize", std::to_string(kClipSize)}});
  CNetDevice device;
  Require(device.OpenNetDevice(&info), "opening the recorder");

  const auto withCurl = [&](const test::ScratchFolder& folder) {
    const std::string url = "http://" + simulator.Host() + "/recorder/clip?id=D1&mask=1";
    const std::string file = folder.Native("clip");
    return test::RunProcess({"curl", "-sf", "--noproxy", "*", "-u", "admin:secret", "-o", file, url}).status == 0 &&
           test::RunProcess({"sync", file}).status == 0;
  };
  const auto withLibrary = [&](const test::ScratchFolder& folder) {
    SKxDownload clip;
    clip.savePath = folder.Path();
    clip.channels[0] = 1;
    clip.recorder = HandleOf(&device);
    CKxDownload download;
    download.SetData(&clip);
    return download.Start() == 1;
  };

  ResetPeakMemory();
  const double memoryBefore = PeakMemoryMiB();
  double curl = 1e9;
  double library = 1e9;
  for (int round = 0; round < 5; ++round) {
    curl = std::min(curl, Fetching(withCurl));
    library = std::min(library, Fetching(withLibrary));
  }
  Report("a clip of 1 GiB / curl to a synced file", library / curl, 1.25);
  Report("memory that it adds", PeakMemoryMiB() - memoryBefore, 8, "MiB");
}
