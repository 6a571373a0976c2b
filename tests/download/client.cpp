// A client that keeps its download managers for the whole program and ends with `exit` while a clip downloads. Its
// arguments: the family ("queued", whose `Start` runs on a thread of the client's, or "timed"), the port of a
// simulated recorder "D1" whose clips stop half-way, and the folder for them.

#include <atomic>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "dqv/DQvPublicData.h"

using namespace dqv;

namespace {

struct Progress : SKxDownloadItemManagerMsg {
  void SKxDownloadItemManagerMsg_State(CString /*clipId*/, EKxDownloadState state, int percent) override {
    if (state == EKxDownloadState_Downloading && percent > 0) isUnderWay = true;
  }
  std::atomic<bool> isUnderWay = false;
};

// Built in this order, and so destroyed in the reverse one.
Progress progress;
CNetDevice recorder;
CKxDownloadItemManager queued;
CQvDownloadItemManager timed;

const COleDateTime kStart{2024, 3, 1, 10, 0, 0};
const COleDateTime kEnd{2024, 3, 1, 11, 0, 0};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  NetDeviceInfo info;
  info.id = "D1";
  info.user = "admin";
  info.password = "secret";
  info.address = "127.0.0.1";
  info.port = std::atoi(argv[2]);
  const CString folder = argv[3];
  if (recorder.OpenNetDevice(&info) == 0) return 3;

  if (std::string_view(argv[1]) == "queued") {
    queued.InitData(&progress);
    queued.CreateData("D1", "", EKxDownloadType_0, HandleOf(&recorder))->AddData(kStart, kEnd, "", {0}, folder);
    std::thread([] { queued.Start(); }).detach();
    while (!progress.isUnderWay) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } else {
    CQvDownloadItem& job =
        *timed.GetDownloadItem(timed.GetDownloadDvr("D1", "D1", EQvDownloadType_0, HandleOf(&recorder)));
    job.Add(kStart, kEnd, {0}, "", folder);
    while (job.GetDataByIndex(0)->percent <= 0) {
      timed.Timer();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::exit(0);
}
