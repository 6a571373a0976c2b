#pragma once

#include "dqv/download/qvdownloaditem.h"

namespace dqv {

/// Owns download jobs and lets two of them run at a time, as `Timer` is called. No call waits. Belongs to one thread.
class DQV_API CQvDownloadItemManager {
 public:
  CQvDownloadItemManager() = default;
  CQvDownloadItemManager(const CQvDownloadItemManager&) = delete;
  CQvDownloadItemManager& operator=(const CQvDownloadItemManager&) = delete;
  ~CQvDownloadItemManager() { Delete(); }

  /// The index of the job of that key and type. The name and the recorder count only when it is new.
  int GetDownloadDvr(const CString& key, const CString& name, EQvDownloadType type, DWORD* recorder);
  /// Null when there is no such job.
  CQvDownloadItem* GetDownloadItem(int index) const;
  int GetCount() const { return static_cast<int>(jobs_.size()); }

  /// Advances the running jobs. While fewer than two ran, it also starts waiting ones. Earlier jobs come first, even if
  /// a later one must be stopped for them.
  void Timer();
  /// Deletes every job, and so ends its download.
  void Delete();

 private:
  int AdvanceRunningJobs();
  void ShareSlots();

  std::vector<std::unique_ptr<CQvDownloadItem>> jobs_;
};

}  // namespace dqv
