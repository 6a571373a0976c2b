#include "dqv/download/qvdownloaditem.h"

#include <algorithm>

namespace dqv {
namespace {

bool IsInside(const SQvDownload& clip, const COleDateTime& time) { return clip.start < time && time < clip.end; }

bool IsWaiting(const SQvDownload& clip) {
  return clip.state == EQvDownloadStateType_None || clip.state == EQvDownloadStateType_Waiting;
}

}  // namespace

void CQvDownloadItem::Init(const CString& key, const CString& name, EQvDownloadType type, DWORD* recorder) {
  key_ = key;
  name_ = name;
  type_ = type;
  recorder_ = recorder;
}

int CQvDownloadItem::Add(COleDateTime start, COleDateTime end, const std::vector<int>& channels, const CString& path,
                         const CString& savePath) {
  const auto overlaps = [&](const SQvDownload& clip) { return IsInside(clip, start) || IsInside(clip, end); };
  if (std::ranges::any_of(*this, overlaps)) return 0;

  SQvDownload clip{{}, path, type_, savePath, start, end, channels, recorder_};
  clip.name = name_;
  AddData(clip);
  if (state_ != EQvDownloadStateType_Downloading) state_ = EQvDownloadStateType_Waiting;
  return 1;
}

void CQvDownloadItem::Start() {
  if (state_ == EQvDownloadStateType_Downloading) Stop();  // Else its clip would be left half done for good.
  state_ = EQvDownloadStateType_Downloading;
  if (GetCount() > 0) DownNext();
}

void CQvDownloadItem::Stop() {
  if (state_ == EQvDownloadStateType_Finished) return;
  const std::shared_ptr<SQvDownload> clip = current_.lock();
  const bool isUnderWay = clip != nullptr && (IsWaiting(*clip) || clip->state == EQvDownloadStateType_Downloading);
  // A clip that arrived since the last poll, or as it was closed, has its file and must be finished: begun again, it
  // would meet that file.
  const bool hadArrived = isUnderWay && download_.HasArrived();
  download_.Stop();
  if (hadArrived || (isUnderWay && download_.HasArrived())) {
    clip->state = EQvDownloadStateType_Finished;
    clip->percent = 100;
  }
  PutCurrentBack();
  state_ = EQvDownloadStateType_Waiting;
}

void CQvDownloadItem::Timer() {
  if (state_ != EQvDownloadStateType_Downloading) return;
  if (current_.expired()) {
    download_.Stop();
    download_.SetData(nullptr);
  }
  if (download_.GetClipState(nullptr) != EQvDownloadStateType_Downloading) DownNext();
}

void CQvDownloadItem::DownNext() {
  const auto next = std::ranges::find_if(*this, IsWaiting);
  state_ = next != end() ? EQvDownloadStateType_Downloading : EQvDownloadStateType_Finished;
  if (next == end()) return;
  MakeCurrent(*next);
  download_.Start();
}

void CQvDownloadItem::MakeCurrent(SQvDownload& clip) {
  const std::shared_ptr<SQvDownload> unowned(&clip, [](SQvDownload*) {});
  current_ = *Attach<std::shared_ptr<SQvDownload>>(clip, unowned);
  download_.SetData(&clip);
}

void CQvDownloadItem::PutCurrentBack() {
  const std::shared_ptr<SQvDownload> clip = current_.lock();
  if (clip == nullptr || clip->state != EQvDownloadStateType_Downloading) return;
  clip->state = EQvDownloadStateType_Waiting;
  clip->percent = -1;
}

}  // namespace dqv
