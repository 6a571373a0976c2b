#include "dqv/download/internal/cliptransfer.h"

#include <limits>
#include <utility>

#include "dqv/core/fsystemapi.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

int MaskOf(const std::vector<int>& channels) {
  DWORD mask = 0;
  for (const int channel : channels) {
    if (channel >= 0 && channel < std::numeric_limits<DWORD>::digits) mask |= DWORD{1} << channel;
  }
  return static_cast<int>(mask);
}

int PercentOf(std::uint64_t done, std::uint64_t whole) {
  if (whole == 0) return 0;
  return done >= whole ? 100 : static_cast<int>(static_cast<double>(done) * 100 / static_cast<double>(whole));
}

constexpr const char* kNoChannel = "it asks for no channel from 0 to 31";

}  // namespace

int ClipTransfer::Start(ClipOrder order) {
  Close();
  isTold_ = false;
  clip_ = Formatted("from %s to %s into %s", order.start.Format("%Y-%m-%d %H:%M:%S"),
                    order.end.Format("%Y-%m-%d %H:%M:%S"), order.savePath);
  hasNoChannel_ = MaskOf(order.channels) == 0;
  const char* refusal = nullptr;
  const int result = OpenAndStart(order, refusal);
  refusal_ = result == 0 ? refusal : nullptr;
  return result;
}

int ClipTransfer::OpenAndStart(ClipOrder& order, const char*& refusal) {
  if (order.sourceType < 0 || order.sourceType >= std::ssize(dialect_.sourceTypes)) {
    DebugTrace("位置类型"_ansi);
    refusal = "its source type is unknown";
    return 0;
  }
  if (download_.NetDownloadOpen(DeviceOf(order.recorder), order.path, dialect_.sourceTypes[order.sourceType]) == 0) {
    DebugTrace("QV_CQvVideoPlayback: pDownload->NetDownloadOpen(0,m_PlaybackData.path,type) 失败"_ansi);
    refusal = order.recorder == nullptr ? "it has no recorder" : "the recorder did not open its source";
    return 0;
  }
  const int result = download_.NetDownloadFileStart(order.savePath, order.recorderName, &order.start, &order.end,
                                                    MaskOf(order.channels));
  if (result == 0) {
    DebugTrace("QV_CQvVideoPlayback: NetDownloadFileStart(savePath,m_dvrName,&timeStart,&timeEnd); 失败"_ansi);
    refusal = !(order.start <= order.end) ? "it ends before it starts"
              : hasNoChannel_             ? kNoChannel
                                          : "the recorder did not start it";
  }
  return result;
}

ClipProgress ClipTransfer::Poll(const Consent& consents) {
  std::uint64_t whole = 0;
  std::uint64_t done = 0;
  const int code = refusal_ != nullptr ? kTaskFailed : download_.GetNetDownloadFileState(whole, done);
  if (code == kTaskFailed || code == kDownloadDiskFull) {
    TellFailure(refusal_ != nullptr         ? refusal_
                : code == kDownloadDiskFull ? "the disk is full"
                : hasNoChannel_             ? kNoChannel
                                            : "the recorder or the network failed");
    return {};
  }

  const int percent = PercentOf(done, whole);
  CFSystemApi::Trace("\nQv_Playback: 剪辑状态 %d (如果不等于6 表示没收到磁盘满的消息) %d \n"_ansi, code, percent);
  if (code == kDownloadFileExists || code == kDownloadWrongFolder) {
    const bool isYes = consents(code);
    if (!isYes) TellFailure(code == kDownloadFileExists ? "its file exists" : "its folder does not exist");
    return {Answer(code, isYes), percent};
  }
  if (code != kTaskFinished) return {ClipProgress::kDownloading, percent};
  CFSystemApi::Trace("\nQV_CQvVideoPlayback: 收到剪辑下载结束命令. *******************************    %s"_ansi,
                     dialect_.finishedLineEnd);
  return {ClipProgress::kFinished, percent};
}

int ClipTransfer::Close() {
  isTold_ = true;
  return download_.NetDownloadClose();
}

void ClipTransfer::TellFailure(const char* reason) {
  if (std::exchange(isTold_, true)) return;
  CFSystemApi::Trace("\nQv_Playback: the clip %s failed: %s ", clip_, reason);
}

ClipProgress::State ClipTransfer::Answer(int question, bool isYes) {
  // Providers expect the same refusal for either question.
  download_.SetNetDownloadInfo(isYes ? question : kDownloadFileExists, isYes, 0);
  return isYes ? ClipProgress::kDownloading : ClipProgress::kFailed;
}

bool ClipTransfer::IsFinished() {
  std::uint64_t whole = 0;
  std::uint64_t done = 0;
  return refusal_ == nullptr && download_.GetNetDownloadFileState(whole, done) == kTaskFinished;
}

}  // namespace dqv
