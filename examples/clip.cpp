#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "steps.h"

using namespace dqv;

namespace {

constexpr int kClipSize = 20'000'000;

/// Draws the progress, and lets the simulator send a fifth of the clip for each report, as a slow link would.
class ProgressBar : public SKxDownloadItemManagerMsg {
 public:
  ProgressBar(int port, const CString& id) : port_(port), id_(id) { SendMore(); }

 private:
  void SKxDownloadItemManagerMsg_State(CString /*clipId*/, EKxDownloadState state, int percent) override {
    if (state == EKxDownloadState_Downloading) SendMore();
    if (percent <= shown_) return;
    shown_ = percent;
    const bool isRedrawn = isatty(STDOUT_FILENO) != 0 && percent < 100;
    std::cout << Formatted("  [%-25s] %3d%%", std::string(percent / 4, '#'), percent) << (isRedrawn ? '\r' : '\n')
              << std::flush;
  }

  void SendMore() {
    sent_ = std::min(sent_ + kClipSize / 5, kClipSize);
    Simulate(port_, Formatted("set?id=%s&clipSize=%d&clipPauseAt=%d", id_, kClipSize, sent_));
  }

  int port_;
  CString id_;
  int sent_ = 0;
  int shown_ = -1;
};

/// Byte n of the simulator's clips is n modulo 251.
void CheckClip(const CString& folder) {
  std::vector<FolderEntry> files;
  Require(ListFolder(folder, files) && files.size() == 1, "the folder does not hold one clip");
  const std::string bytes = CFile(folder + files[0].name).ReadToEnd();
  Require(bytes.size() == kClipSize, "the clip has the wrong size");
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    Require(static_cast<BYTE>(bytes[at]) == at % 251, "the clip is damaged");
  }
  std::cout << "  " << files[0].name << ": all " << bytes.size() << " bytes are right\n";
}

}  // namespace

void ShowClip(CQvNetDevice& recorders, const CString& id, int simulatorPort) {
  std::cout << "A clip of two channels from " << id << '\n';
  const CString folder = CDataEnvironment::GetData()->GetPathUser() + "clips\\";
  Require(CreateFolders(folder), "the clip folder was not created");

  ProgressBar bar(simulatorPort, id);
  CKxDownloadItemManager downloads;
  downloads.InitData(&bar);
  CKxDownloadItem& job = *downloads.CreateData(id, "", EKxDownloadType_0, recorders.GetDvrHanndle(id));
  const CString clipId = job.AddData({2024, 3, 1, 10, 0, 0}, {2024, 3, 1, 10, 5, 0}, "", {0, 1}, folder);
  downloads.Start();  // It blocks, so a client with windows calls it on a thread of its own.
  Require(job.GetDataEx(clipId)->state == EKxDownloadState_Finished, "the download failed");
  CheckClip(folder);
}
