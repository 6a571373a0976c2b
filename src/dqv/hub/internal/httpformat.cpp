/*
 * Formats either a recorder's disk, by requests over its link, or a local folder, by a task that
 * deletes its entries. FormatOpen chooses by setting link_ or folder_, and the later calls look at
 * link_ first. After a failed open neither is set, so a start returns 0. The members have no lock,
 * so calls on one object must not overlap.
 */
#include "dqv/hub/internal/httpformat.h"

#include <algorithm>

#include "dqv/hub/internal/httpdevice.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/path.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDiskMark = ".simulated-recorder-disk";

bool IsSimulatedDisk(const fs::path& folder) {
  std::error_code error;
  // An empty folder would make the mark a path relative to the working directory. The status is
  // that of the entry itself, so a link with the mark's name does not count.
  return !folder.empty() && fs::is_regular_file(fs::symlink_status(folder / kDiskMark, error));
}

/// Links are removed, never followed.
int ClearDisk(Task& task, const fs::path& folder) try {
  std::vector<fs::path> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != kDiskMark) entries.push_back(entry.path());
  }
  // Collecting the names first gives the total for the progress: with 4 entries, the first removal
  // reports 1 of 4.
  for (const fs::path& entry : entries) {
    if (task.IsStopped()) return kTaskFailed;
    fs::remove_all(entry);
    task.SetProgress(task.Done() + 1, entries.size());
  }
  return kTaskFinished;
} catch (const fs::filesystem_error&) {
  return kTaskFailed;
}

int AskRecorder(RecorderLink& link, int& progress) {
  const HttpReply reply = link.Get("format");
  if (!reply.IsSuccess()) return kTaskFailed;
  const std::string_view state = FieldAt(reply.body, ' ', 0);
  // A reply of "running 140" gives a progress of 100.
  progress = std::clamp(ToInt(FieldAt(reply.body, ' ', 1)), 0, 100);
  if (state == "running") return kTaskRunning;
  return state == "finished" ? kTaskFinished : kTaskFailed;
}

}  // namespace

int HttpFormat::FormatOpen(int location, CProviderNetDevice* device, const char* path) {
  FormatClose();
  if (location == kDiskInRecorder) {
    link_ = HttpDevice::LinkOf(device);
  } else if (location == kDiskLocal) {
    std::error_code error;
    // A path that cannot be resolved comes back empty, which the check below refuses.
    const fs::path folder = fs::canonical(ToNativePath(CString(path)).str(), error);
    if (IsSimulatedDisk(folder)) folder_ = folder;
  }
  return link_ != nullptr || !folder_.empty();
}

int HttpFormat::FormatStart() {
  if (link_ != nullptr) return link_->Post("format/start");
  clearing_.reset();
  // The mark is checked again, as the folder may have changed since the open.
  if (!IsSimulatedDisk(folder_)) return 0;
  clearing_ = std::make_unique<Task>([folder = folder_](Task& task) { return ClearDisk(task, folder); });
  return 1;
}

int HttpFormat::FormatStop() {
  if (link_ != nullptr) return link_->Post("format/stop");
  if (clearing_ != nullptr) clearing_->Stop();
  return !folder_.empty();
}

int HttpFormat::FormatClose() {
  clearing_.reset();
  folder_.clear();
  link_.reset();
  return 1;
}

int HttpFormat::GetFormatProcess(int& progress) {
  progress = 0;
  if (link_ != nullptr) return AskRecorder(*link_, progress);
  if (clearing_ == nullptr) return kTaskFailed;
  const int state = clearing_->State();
  progress = clearing_->Percent();
  return state;
}

}  // namespace dqv
