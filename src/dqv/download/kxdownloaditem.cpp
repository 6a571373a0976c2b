#include "dqv/download/kxdownloaditem.h"

#include <algorithm>
#include <utility>

#include "dqv/core/fchangetype.h"
#include "dqv/download/kxdownloaditemmanager.h"

namespace dqv {

CKxDownloadItem::~CKxDownloadItem() {
  RefuseRuns();
  Stop();
  AwaitRun();
}

void CKxDownloadItem::InitData(const CString& jobId, const CString& text, EKxDownloadType type, DWORD* recorder) {
  jobId_ = jobId;
  text_ = text;
  type_ = type;
  recorder_ = recorder;
}

CString CKxDownloadItem::AddData(COleDateTime start, COleDateTime end, const CString& path,
                                 const std::vector<int>& channels, const CString& savePath) {
  SKxDownloadItem clip{{}, {type_, path, savePath, start, end, {}, recorder_, EKxDownloadState_Waiting, 0}};
  clip.sId = NewClipId();
  for (const int channel : channels) {
    if (channel >= 0 && channel < SKxDownload::kMostChannels) clip.channels[channel] = 1;
  }
  AddData(clip);
  QueueIn(clip.sId);
  if (manager_ != nullptr) manager_->QueueIn(jobId_);  // It left that queue if it had ended.
  return clip.sId;
}

CString CKxDownloadItem::NewClipId() {
  const CString second = CFChangeType::FAllChangeType(COleDateTime::GetCurrentTime());
  // A manager's reports name no job, so its jobs must not share an id.
  ClipIdCount& last = manager_ != nullptr ? manager_->lastIds_ : lastIds_;
  if (last.second != second) last = {second, 0};
  // Only the latest second is counted, so that the count never grows with the clips. It must never give out an id that
  // a clip holds now: a second comes again when the clock is set back, or when the format of the time leaves it out.
  for (;;) {
    const int count = ++last.count;
    CString id = count == 1 ? second : Formatted("%s#%d", second, count);
    if (!HoldsClip(id)) return id;
  }
}

bool CKxDownloadItem::HoldsClip(const CString& clipId) const {
  if (manager_ == nullptr) return Find(clipId) != nullptr;
  return std::ranges::any_of(manager_->jobs_, [&](const auto& job) { return job->Find(clipId) != nullptr; });
}

int CKxDownloadItem::DeleteDataEx(const CString& clipId) {
  if (current_ != nullptr && current_->sId == clipId) {
    download_.Stop();
    current_ = nullptr;
  }
  QueueOut(clipId);
  return DeleteData(clipId);
}

void CKxDownloadItem::Start() {
  Run([this] {
    // The manager's `Stop` may have come before this run could hear it.
    if (manager_ != nullptr && manager_->IsStopped()) return;
    closingReport_.reset();
    for (CString clipId = StartNext(); !clipId.IsEmpty(); clipId = StartNext()) {
      DownloadClip(clipId);
      const bool isLast = HaveData() != 0;
      if (isLast && closingReport_) Tell(*std::exchange(closingReport_, std::nullopt));
    }
  });
}

void CKxDownloadItem::Stop() {
  CKxDownloadQueue::Stop();
  download_.Stop();
}

void CKxDownloadItem::DownloadClip(const CString& clipId) {
  current_ = Find(clipId);
  if (current_ == nullptr) return QueueOut(clipId);

  download_.SetData(current_);
  download_.StartDownload();
  if (IsStopped()) download_.Stop();  // That `Stop` may have found nothing to stop yet.
  download_.Follow();
  download_.Stop();
  download_.SetData(nullptr);

  SKxDownloadItem* const interrupted = std::exchange(current_, nullptr);
  if (interrupted == nullptr) return;
  interrupted->state = EKxDownloadState_Waiting;
  interrupted->percent = 0;
}

void CKxDownloadItem::IKxDownloadMsg_State(EKxDownloadState state, int percent) {
  if (current_ == nullptr) return;
  current_->state = state;
  current_->percent = percent;
  const Report report{current_->sId, state, percent};
  if (state != EKxDownloadState_Downloading) {
    current_ = nullptr;
    QueueOut(report.clipId);
    closingReport_ = {report.clipId, state, state == EKxDownloadState_Finished ? 100 : percent};
  }
  Tell(report);
}

void CKxDownloadItem::Tell(const Report& report) {
  if (sink_ != nullptr) sink_->SKxDownloadItemMsg_State(report.clipId, report.state, report.percent);
}

}  // namespace dqv
