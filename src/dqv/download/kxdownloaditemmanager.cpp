/*
 * Creates jobs on demand and gives each waiting one a turn on the calling thread. `Start` takes
 * ids through `StartNext`, whose call of `Download` runs the job before it returns, and `Next`
 * then takes that job out of the queue. Reports of the clips pass through to the manager's sink.
 */
#include "dqv/download/kxdownloaditemmanager.h"

#include <utility>

namespace dqv {

CKxDownloadItemManager::~CKxDownloadItemManager() {
  RefuseRuns();
  Stop();
  AwaitRun();
}

CString CKxDownloadItemManager::CreateId(const CString& name, EKxDownloadType type) {
  // Name "A" with type 2 gives "A_2", so one name can have a separate job for each type.
  return Formatted("%s_%d", name, static_cast<int>(type));
}

CKxDownloadItem* CKxDownloadItemManager::CreateData(const CString& name, const CString& text, EKxDownloadType type,
                                                    DWORD* recorder) {
  SKxDownloadItemManager entry;
  entry.sId = CreateId(name, type);
  if (CKxDownloadItem* const known = GetData(entry.sId)) return known;

  entry.job = jobs_.emplace_back(std::make_unique<CKxDownloadItem>()).get();
  entry.job->manager_ = this;
  entry.job->InitData(this);
  entry.job->InitData(entry.sId, text, type, recorder);
  entries_.AddData(entry);
  QueueIn(entry.sId);
  return entry.job;
}

void CKxDownloadItemManager::Start() {
  Run([this] {
    // After a `Stop` the loop ends without calling `Next`, so the interrupted job keeps its place
    // in the queue.
    for (CString jobId = StartNext(); !jobId.IsEmpty() && !IsStopped(); jobId = StartNext()) Next(jobId);
    // Queued again only after the loop; inside it, a job stopped on its own would get another turn
    // in the same run.
    for (const CString& jobId : std::exchange(postponed_, {})) QueueIn(jobId);
  });
}

void CKxDownloadItemManager::Stop() {
  for (const CString& jobId : Interrupt()) {
    entries_.Inspect(jobId, [](const SKxDownloadItemManager& entry) { entry.job->Stop(); });
  }
}

int CKxDownloadItemManager::Download(CString jobId) {
  if (CKxDownloadItem* const job = GetData(jobId)) job->Start();
  return 1;
}

void CKxDownloadItemManager::SKxDownloadItemMsg_State(CString clipId, EKxDownloadState state, int percent) {
  if (sink_ != nullptr) sink_->SKxDownloadItemManagerMsg_State(std::move(clipId), state, percent);
}

void CKxDownloadItemManager::Next(const CString& jobId) {
  QueueOut(jobId);
  const CKxDownloadItem* const job = GetData(jobId);
  if (job != nullptr && job->HaveData() == 0) postponed_.push_back(jobId);
}

}  // namespace dqv
