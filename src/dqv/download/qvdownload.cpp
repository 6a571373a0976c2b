/*
 * Hands one clip to the transfer and writes the outcome of each poll back into it. `Start` passes
 * on the clip's details; after that, progress reaches the clip only when the owner calls
 * `GetClipState`, which may put a question to the sink before it returns.
 */
#include "dqv/download/qvdownload.h"

#include "dqv/download/internal/cliptransfer.h"

namespace dqv {
namespace {

constexpr ClipDialect kDialect{.sourceTypes = {0, 2, 1}, .finishedLineEnd = ""};

}  // namespace

CQvDownload::CQvDownload() : transfer_(std::make_unique<ClipTransfer>(kDialect)) {}

CQvDownload::~CQvDownload() = default;

int CQvDownload::Init(IQvDownload_Msg* sink) {
  sink_ = sink;
  return 1;
}

int CQvDownload::Start() {
  if (clip_ == nullptr) return 0;
  const SQvDownload& clip = *clip_;
  return transfer_->Start(
      {clip.recorder, clip.name, clip.type, clip.path, clip.savePath, clip.start, clip.end, clip.channels});
}

int CQvDownload::Stop() { return transfer_->Close(); }

bool CQvDownload::HasArrived() { return transfer_->IsFinished(); }

EQvDownloadStateType CQvDownload::GetClipState(int* percent) {
  if (percent != nullptr) *percent = ClipProgress::kUnknown;
  if (clip_ == nullptr) return EQvDownloadStateType_None;

  const ClipProgress progress = transfer_->Poll([this](int question) { return Consents(question); });
  if (percent != nullptr) *percent = progress.percent;
  // An unknown percentage leaves the last one in the clip: after polls of 40 and -1 the clip still
  // holds 40, while the caller gets -1.
  if (progress.percent != ClipProgress::kUnknown) clip_->percent = progress.percent;
  // The cast relies on 2, 3 and 4 standing for the same states in both enums.
  return clip_->state = static_cast<EQvDownloadStateType>(progress.state);
}

bool CQvDownload::Consents(int question) {
  if (sink_ == nullptr) return false;
  return (question == kDownloadFileExists ? sink_->IQvDownload_Msg_RecordIsCover(clip_->sId)
                                          : sink_->IQvDownload_Msg_DirWrongIsChange(clip_->sId)) != 0;
}

}  // namespace dqv
