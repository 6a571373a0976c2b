#pragma once

#include <optional>

#include "dqv/download/kxdownload.h"
#include "dqv/download/kxdownloadqueue.h"
#include "dqv/model/basedatainfo.h"

namespace dqv {

class CKxDownloadItemManager;

/// A clip of a job. Its key is the clip id.
struct SKxDownloadItem : SBaseDataInfo, SKxDownload {};

class DQV_API SKxDownloadItemMsg {
 public:
  virtual void SKxDownloadItemMsg_State(CString clipId, EKxDownloadState state, int percent) = 0;

 protected:
  ~SKxDownloadItemMsg() = default;
};

/// The ids that the clips of one second have been given so far.
struct ClipIdCount {
  CString second;
  int count = 0;
};

/// A job: the clips of one recorder and source type, downloaded in turn while the calling thread waits. Only `Stop` and
/// the destructor may be called from another thread; the sink may call anything but the destructor.
class DQV_API CKxDownloadItem : CBaseDataInfo<SKxDownloadItem>, public IKxDownloadMsg, public CKxDownloadQueue {
 public:
  CKxDownloadItem() { download_.InitData(this); }
  CKxDownloadItem(const CKxDownloadItem&) = delete;
  CKxDownloadItem& operator=(const CKxDownloadItem&) = delete;
  /// Stops a `Start` that is under way on another thread and waits for it.
  ~CKxDownloadItem() override;

  /// The type and the recorder hold for clips that are added afterwards. The text is only kept.
  void InitData(const CString& jobId, const CString& text, EKxDownloadType type, DWORD* recorder);
  /// Not owned; may be null.
  void InitData(SKxDownloadItemMsg* sink) { sink_ = sink; }

  /// Queues a clip and returns its id: the current time, followed by "#2", "#3" and so on when this job, or another of
  /// the same manager, has given that out before.
  CString AddData(COleDateTime start, COleDateTime end, const CString& path, const std::vector<int>& channels,
                  const CString& savePath);
  /// Null when there is no such clip. A clip stays, with its last state, until it is deleted.
  SKxDownloadItem* GetDataEx(const CString& clipId) const { return Find(clipId); }
  /// By the clip's number, which is its position only until one is deleted.
  SKxDownloadItem* GetDataExByIndex(int number) { return GetData(static_cast<long>(number)); }
  int GetCountEx() const { return static_cast<int>(GetCount()); }
  /// A clip that is under way is given up, and reported no more.
  int DeleteDataEx(const CString& clipId);

  /// Reports the progress and the end of each waiting clip. When none is left, a closing report names the last one
  /// again: as finished with 100, or else as it ended.
  void Start();
  /// Makes a `Start` that is under way return. Its clip waits again, and the next `Start` begins it anew.
  void Stop();

 protected:
  void IKxDownloadMsg_State(EKxDownloadState state, int percent) override;

 private:
  friend class CKxDownloadItemManager;
  using CBaseDataInfo::AddData;

  struct Report {
    CString clipId;
    EKxDownloadState state;
    int percent;
  };

  CString NewClipId();
  bool HoldsClip(const CString& clipId) const;
  void DownloadClip(const CString& clipId);
  void Tell(const Report& report);

  CString jobId_;
  CString text_;
  EKxDownloadType type_ = EKxDownloadType_0;
  DWORD* recorder_ = nullptr;
  SKxDownloadItemMsg* sink_ = nullptr;
  CKxDownloadItemManager* manager_ = nullptr;
  ClipIdCount lastIds_;  ///< The manager's in its place.

  CKxDownload download_;
  SKxDownloadItem* current_ = nullptr;
  std::optional<Report> closingReport_;
};

}  // namespace dqv
