#pragma once

#include <memory>

#include "dqv/platform/base/datetime.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {

class ClipTransfer;

enum EKxDownloadState {
  EKxDownloadState_NoData = 0,
  EKxDownloadState_Waiting = 1,
  EKxDownloadState_Failed = 2,
  EKxDownloadState_Downloading = 3,
  EKxDownloadState_Finished = 4,
};

/// Where the recording lies. The provider is told 0 for the first two and 1 for the third; any other value fails.
enum EKxDownloadType : int {
  EKxDownloadType_0 = 0,
  EKxDownloadType_1 = 1,
  EKxDownloadType_2 = 2,
};

/// A time range of chosen channels of one recorder.
struct SKxDownload {
  static constexpr int kMostChannels = 64;

  EKxDownloadType type = EKxDownloadType_0;
  CString path;      ///< On the recorder.
  CString savePath;  ///< For the built-in provider, a folder.
  COleDateTime start;
  COleDateTime end;
  int channels[kMostChannels] = {};  ///< 1 for a wanted channel. Only the first 32 can be asked for.
  DWORD* recorder = nullptr;         ///< From `CQvNetDevice::GetDvrHanndle`; must be alive when the clip starts.
  /// Both are kept current by the job that holds the clip.
  EKxDownloadState state = EKxDownloadState_NoData;
  int percent = 0;
};

class DQV_API IKxDownloadMsg {
 public:
  /// The percentage is -1 when there is none to tell.
  virtual void IKxDownloadMsg_State(EKxDownloadState state, int percent) = 0;

 protected:
  ~IKxDownloadMsg() = default;
};

/// Downloads one clip while the calling thread waits. It never replaces a file or creates a folder: either need fails
/// the clip. Only `Stop` and the destructor may be called from another thread.
class DQV_API CKxDownload {
 public:
  CKxDownload();
  CKxDownload(const CKxDownload&) = delete;
  CKxDownload& operator=(const CKxDownload&) = delete;
  /// Stops a `Start` that is under way on another thread and waits for it.
  ~CKxDownload();

  /// Neither is owned, and either may be null.
  void InitData(IKxDownloadMsg* sink) { sink_ = sink; }
  void SetData(SKxDownload* clip) { clip_ = clip; }

  /// Reports to the sink every 100 ms until the clip has ended. 1 when it finished. A clip that fails traces one line,
  /// which says why.
  int Start();
  /// Makes a `Start` that is under way return at once, with 0 and no further report unless the clip is complete by now.
  /// The result is that of closing the provider's download.
  int Stop();

 protected:
  int StartDownload();
  EKxDownloadState GetClipState(int* percent);

 private:
  friend class CKxDownloadItem;

  /// The part of `Start` that follows `StartDownload`.
  int Follow();
  /// Without the lock, so that the sink may call any operation.
  void Report(EKxDownloadState state, int percent) EXCLUDES(mutex_);

  SKxDownload* clip_ = nullptr;
  IKxDownloadMsg* sink_ = nullptr;

  /// Held during each call of the provider, or a poll could take the closing by `Stop` for a failure of the clip.
  Mutex mutex_;
  ConditionVariable stopped_;
  std::unique_ptr<ClipTransfer> transfer_;
  bool isRunning_ GUARDED_BY(mutex_) = false;
  bool wasCompleteAtStop_ GUARDED_BY(mutex_) = false;
  /// Set by the destructor, after which no clip starts.
  bool isEnding_ GUARDED_BY(mutex_) = false;
  /// The calls of `Start` under way: a sink may start the next clip from within a report.
  int starts_ GUARDED_BY(mutex_) = 0;
  ConditionVariable startsEnded_;
};

}  // namespace dqv
