/*
 * Runs one clip to its end on the calling thread by polling the provider and reporting each poll
 * to the sink. `Start` begins the transfer, then `Follow` loops until the state is no longer
 * downloading or `Stop` clears `isRunning_`. `mutex_` covers the transfer and the flags, and is
 * released around each report and while waiting between polls.
 */
#include "dqv/download/kxdownload.h"

#include <utility>

#include "dqv/download/internal/cliptransfer.h"
#include "dqv/download/internal/downloadintervals.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

constexpr ClipDialect kDialect{.sourceTypes = {0, 0, 1}, .finishedLineEnd = "\n"};

ClipOrder OrderFor(const SKxDownload& clip) {
  ClipOrder order{clip.recorder, "公交车1"_ansi, clip.type, clip.path, clip.savePath, clip.start, clip.end, {}};
  // Turns flags into channel numbers: ones at 0 and 5 give {0, 5}. A value other than 1 counts as
  // not wanted.
  for (int channel = 0; channel < SKxDownload::kMostChannels; ++channel) {
    if (clip.channels[channel] == 1) order.channels.push_back(channel);
  }
  return order;
}

}  // namespace

CKxDownload::CKxDownload() : transfer_(std::make_unique<ClipTransfer>(kDialect)) {}

CKxDownload::~CKxDownload() {
  {
    const MutexLock lock(mutex_);
    // Set before `Stop`, so that a `Start` that gets to `StartDownload` only afterwards begins no
    // clip.
    isEnding_ = true;
  }
  Stop();
  MutexLock lock(mutex_);
  startsEnded_.Wait(mutex_, [this]() REQUIRES(mutex_) { return starts_ == 0; });
}

int CKxDownload::Start() {
  {
    const MutexLock lock(mutex_);
    ++starts_;
  }
  // The sink may throw.
  const std::unique_ptr<CKxDownload, void (*)(CKxDownload*)> end(this, [](CKxDownload* self) {
    const MutexLock lock(self->mutex_);
    if (--self->starts_ == 0) self->startsEnded_.NotifyAll();
  });
  StartDownload();
  return Follow();
}

int CKxDownload::Stop() {
  const MutexLock lock(mutex_);
  // When nothing runs, `wasCompleteAtStop_` is left alone, so a second `Stop` can't erase what the
  // first one found before `Follow` has read it.
  if (!std::exchange(isRunning_, false)) return transfer_->Close();
  stopped_.NotifyAll();
  // A clip that arrived since the last poll, or during the close, must count as finished: another attempt would fail
  // on its own file.
  const bool wasComplete = transfer_->IsFinished();
  const int result = transfer_->Close();
  wasCompleteAtStop_ = wasComplete || transfer_->IsFinished();
  return result;
}

int CKxDownload::StartDownload() {
  const MutexLock lock(mutex_);
  if (isEnding_) return 0;
  isRunning_ = true;
  wasCompleteAtStop_ = false;
  if (clip_ != nullptr) return transfer_->Start(OrderFor(*clip_));
  transfer_->Close();
  return 0;
}

EKxDownloadState CKxDownload::GetClipState(int* percent) {
  const ClipProgress progress = clip_ != nullptr ? transfer_->Poll([](int) { return false; }) : ClipProgress();
  if (percent != nullptr) *percent = progress.percent;
  return clip_ != nullptr ? static_cast<EKxDownloadState>(progress.state) : EKxDownloadState_NoData;
}

int CKxDownload::Follow() {
  MutexLock lock(mutex_);
  while (isRunning_) {
    int percent = 0;
    const EKxDownloadState state = GetClipState(&percent);
    if (state != EKxDownloadState_Downloading) {
      // Cleared before the last report, so that a sink calling `Stop` from within it only closes
      // the transfer and causes no second report of the finish.
      isRunning_ = false;
      lock.Unlock();
      Report(state, percent);
      return state == EKxDownloadState_Finished;
    }
    DebugTrace("\n  进度 = %d"_ansi, percent);
    lock.Unlock();
    Report(state, percent);
    lock.Lock();
    // The condition is checked under the lock before waiting, so a `Stop` that came during the
    // report is noticed at once.
    stopped_.WaitFor(mutex_, TheDownloadIntervals().poll, [this]() REQUIRES(mutex_) { return !isRunning_; });
  }
  if (!std::exchange(wasCompleteAtStop_, false)) return 0;
  lock.Unlock();
  Report(EKxDownloadState_Finished, 100);
  return 1;
}

void CKxDownload::Report(EKxDownloadState state, int percent) {
  if (sink_ != nullptr) sink_->IKxDownloadMsg_State(state, percent);
}

}  // namespace dqv
