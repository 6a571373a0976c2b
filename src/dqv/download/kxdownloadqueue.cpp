/*
 * Keeps ids in order of arrival and lets one work at a time. `StartNext` copies the oldest into
 * `working_` but leaves it in `waiting_` until `QueueOut` removes it from both, so an interrupted
 * id keeps its place. `mutex_` is held briefly for the lists and the phase, `runMutex_` for a
 * whole run.
 */
#include "dqv/download/kxdownloadqueue.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace dqv {
namespace {

template <class Ids>
void EraseFirst(Ids& ids, const CString& id) {
  if (const auto found = std::ranges::find(ids, id); found != ids.end()) ids.erase(found);
}

}  // namespace

int CKxDownloadQueue::QueueIn(const CString& id) {
  const MutexLock lock(mutex_);
  if (std::ranges::find(waiting_, id) != waiting_.end()) return 0;
  waiting_.push_back(id);
  return 1;
}

void CKxDownloadQueue::QueueOut(const CString& id) {
  const MutexLock lock(mutex_);
  EraseFirst(working_, id);
  EraseFirst(waiting_, id);
}

int CKxDownloadQueue::HaveData() const {
  const MutexLock lock(mutex_);
  return waiting_.empty();
}

CString CKxDownloadQueue::StartNext() {
  MutexLock lock(mutex_);
  if (phase_ == Phase::Stopped || !working_.empty() || waiting_.empty()) return {};
  const CString id = working_.emplace_back(waiting_.front());
  // An override may run a whole job that calls `QueueIn` or `QueueOut` on this queue, and these
  // take the same lock.
  lock.Unlock();
  Download(id);
  return id;
}

void CKxDownloadQueue::SetQueue(const std::list<CString>& ids) {
  const MutexLock lock(mutex_);
  waiting_ = ids;
}

void CKxDownloadQueue::GetQueue(std::list<CString>& ids) const {
  const MutexLock lock(mutex_);
  ids = waiting_;
}

void CKxDownloadQueue::GetCurrentWorkingId(std::vector<CString>& ids) const {
  const MutexLock lock(mutex_);
  ids = working_;
}

void CKxDownloadQueue::Run(const std::function<void()>& work) {
  const MutexLock turn(runMutex_);
  // The recursive lock lets its own thread through, so a nested run is turned away here, by the
  // phase.
  if (!BeginRun()) return;
  // The work calls the client, which may throw.
  const std::unique_ptr<CKxDownloadQueue, void (*)(CKxDownloadQueue*)> end(this, [](auto* self) { self->EndRun(); });
  work();
}

bool CKxDownloadQueue::IsStopped() const {
  const MutexLock lock(mutex_);
  return phase_ == Phase::Stopped;
}

std::vector<CString> CKxDownloadQueue::Interrupt() {
  const MutexLock lock(mutex_);
  // An idle queue stays idle, so a `Stop` that comes before a run doesn't hold that run back.
  if (phase_ == Phase::Running) phase_ = Phase::Stopped;
  return std::exchange(working_, {});
}

void CKxDownloadQueue::RefuseRuns() {
  const MutexLock lock(mutex_);
  isRefusing_ = true;
}

bool CKxDownloadQueue::BeginRun() {
  const MutexLock lock(mutex_);
  // `StartNext` also works outside a run; an id that it set to work there blocks runs until
  // `QueueOut` or `Stop` clears it.
  if (isRefusing_ || phase_ != Phase::Idle || !working_.empty()) return false;
  phase_ = Phase::Running;
  return true;
}

void CKxDownloadQueue::EndRun() {
  const MutexLock lock(mutex_);
  phase_ = Phase::Idle;
  working_.clear();
}

}  // namespace dqv
