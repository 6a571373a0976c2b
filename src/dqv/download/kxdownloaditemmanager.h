#pragma once

#include "dqv/download/kxdownloaditem.h"

namespace dqv {

/// A job's entry in its manager. Its key is the job id.
struct SKxDownloadItemManager : SBaseDataInfo {
  CKxDownloadItem* job = nullptr;  ///< Owned by the manager.
};

class DQV_API SKxDownloadItemManagerMsg {
 public:
  virtual void SKxDownloadItemManagerMsg_State(CString clipId, EKxDownloadState state, int percent) = 0;

 protected:
  ~SKxDownloadItemManagerMsg() = default;
};

/// Owns download jobs and runs them in turn while the calling thread waits. Only `Stop` and the destructor may be
/// called from another thread; the sink may call anything but the destructor.
class DQV_API CKxDownloadItemManager : public CKxDownloadQueue, public SKxDownloadItemMsg {
 public:
  CKxDownloadItemManager() = default;
  CKxDownloadItemManager(const CKxDownloadItemManager&) = delete;
  CKxDownloadItemManager& operator=(const CKxDownloadItemManager&) = delete;
  /// Stops a `Start` that is under way on another thread and waits for it, so that a client may end at any moment.
  ~CKxDownloadItemManager() override;

  /// Gets every report of every job. Not owned; may be null.
  void InitData(SKxDownloadItemManagerMsg* sink) { sink_ = sink; }

  static CString CreateId(const CString& name, EKxDownloadType type);
  /// The job of that name and type. The text and the recorder count only when it is new.
  CKxDownloadItem* CreateData(const CString& name, const CString& text, EKxDownloadType type, DWORD* recorder);
  /// Null when there is no such job.
  CKxDownloadItem* GetData(const CString& jobId) const { return JobOf(entries_.Find(jobId)); }
  CKxDownloadItem* GetDataByIndex(int index) const { return JobOf(entries_.GetDataByIndex(index)); }
  int GetCount() const { return static_cast<int>(entries_.GetCount()); }

  /// Returns when every waiting job has had its turn. A job that has ended waits again once it gets another clip, and
  /// one that is stopped on its own waits for the next `Start`.
  void Start();
  /// Makes a `Start` that is under way return. The next one begins with the clip that was stopped.
  void Stop();

 protected:
  int Download(CString jobId) override;
  void SKxDownloadItemMsg_State(CString clipId, EKxDownloadState state, int percent) override;
  /// Ends the turn of a job, so that the next can have one.
  void Next(const CString& jobId);

 private:
  friend class CKxDownloadItem;

  static CKxDownloadItem* JobOf(const SKxDownloadItemManager* entry) { return entry != nullptr ? entry->job : nullptr; }

  std::vector<std::unique_ptr<CKxDownloadItem>> jobs_;
  CBaseDataInfo<SKxDownloadItemManager> entries_;
  SKxDownloadItemManagerMsg* sink_ = nullptr;
  ClipIdCount lastIds_;
  std::vector<CString> postponed_;  ///< Jobs whose turn in this run has left clips waiting.
};

}  // namespace dqv
