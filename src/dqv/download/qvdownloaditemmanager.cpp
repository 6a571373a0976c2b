#include "dqv/download/qvdownloaditemmanager.h"

namespace dqv {
namespace {

constexpr int kMostRunning = 2;

}  // namespace

int CQvDownloadItemManager::GetDownloadDvr(const CString& key, const CString& name, EQvDownloadType type,
                                           DWORD* recorder) {
  for (int index = 0; index < GetCount(); ++index) {
    if (jobs_[index]->IsData(key, type) == 0) return index;
  }
  jobs_.emplace_back(std::make_unique<CQvDownloadItem>())->Init(key, name, type, recorder);
  return GetCount() - 1;
}

CQvDownloadItem* CQvDownloadItemManager::GetDownloadItem(int index) const {
  return index >= 0 && index < GetCount() ? jobs_[index].get() : nullptr;
}

void CQvDownloadItemManager::Timer() {
  if (AdvanceRunningJobs() < kMostRunning) ShareSlots();
}

void CQvDownloadItemManager::Delete() {
  while (!jobs_.empty()) jobs_.pop_back();
}

int CQvDownloadItemManager::AdvanceRunningJobs() {
  int count = 0;
  for (const auto& job : jobs_) {
    if (job->GetState() != EQvDownloadStateType_Downloading) continue;
    job->Timer();
    ++count;
  }
  return count;
}

void CQvDownloadItemManager::ShareSlots() {
  int freeSlots = kMostRunning;
  for (const auto& job : jobs_) {
    const bool isRunning = job->GetState() == EQvDownloadStateType_Downloading;
    if (!isRunning && job->GetState() != EQvDownloadStateType_Waiting) continue;
    const bool hasSlot = freeSlots-- > 0;
    if (hasSlot && !isRunning) job->Start();
    if (!hasSlot && isRunning) job->Stop();
  }
}

}  // namespace dqv
