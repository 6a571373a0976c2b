#pragma once

#include <memory>
#include <vector>

#include "dqv/model/basedatainfo.h"
#include "dqv/platform/base/datetime.h"

namespace dqv {

class ClipTransfer;

/// Of a clip, and of a job.
enum EQvDownloadStateType {
  EQvDownloadStateType_None = 0,
  EQvDownloadStateType_Waiting = 1,
  EQvDownloadStateType_Failed = 2,
  EQvDownloadStateType_Downloading = 3,
  EQvDownloadStateType_Finished = 4,
};

/// Where the recording lies. The provider is told 0, 2 and 1 for these; any other value fails.
enum EQvDownloadType : int {
  EQvDownloadType_0 = 0,
  EQvDownloadType_1 = 1,
  EQvDownloadType_2 = 2,
};

/// A time range of chosen channels of one recorder. Its name is the recorder's.
struct SQvDownload : SBaseDataInfo {
  CString path;  ///< On the recorder.
  EQvDownloadType type = EQvDownloadType_0;
  CString savePath;  ///< For the built-in provider, a folder.
  COleDateTime start;
  COleDateTime end;
  std::vector<int> channels;  ///< Only 0 to 31 can be asked for.
  DWORD* recorder = nullptr;  ///< From `CQvNetDevice::GetDvrHanndle`; must be alive when the clip starts.
  EQvDownloadStateType state = EQvDownloadStateType_Waiting;
  int percent = -1;  ///< -1 until there is one to tell.
};

/// A provider's questions. 0 fails the clip, and anything else lets it go on.
class DQV_API IQvDownload_Msg {
 public:
  /// May the clip replace its earlier file?
  virtual int IQvDownload_Msg_RecordIsCover(CString clipId) = 0;
  /// May the wrong folder be put right? The built-in provider then creates it.
  virtual int IQvDownload_Msg_DirWrongIsChange(CString clipId) = 0;

 protected:
  ~IQvDownload_Msg() = default;
};

/// Downloads one clip in the background while its owner polls. No call waits. Belongs to one thread.
class DQV_API CQvDownload {
 public:
  CQvDownload();
  ~CQvDownload();

  /// Not owned. Without a sink both questions are answered with no. Returns 1.
  int Init(IQvDownload_Msg* sink);
  /// Not owned; may be null.
  void SetData(SQvDownload* clip) { clip_ = clip; }
  /// The clip's number; -1 without a clip.
  int GetId() const { return clip_ != nullptr ? clip_->id : -1; }

  /// After a result of 0 the next poll fails the clip.
  int Start();
  /// The result is that of closing the provider's download.
  int Stop();
  /// Whether the clip under way has arrived, polled or not. Leaves the clip as it is.
  bool HasArrived();
  /// Polls once, and writes the state into the clip. So is the percentage, unless it is -1: there was none to tell. A
  /// clip that fails traces one line, which says why.
  EQvDownloadStateType GetClipState(int* percent);

 private:
  bool Consents(int question);

  std::unique_ptr<ClipTransfer> transfer_;
  SQvDownload* clip_ = nullptr;
  IQvDownload_Msg* sink_ = nullptr;
};

}  // namespace dqv
