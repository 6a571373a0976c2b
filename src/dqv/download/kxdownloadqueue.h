#pragma once

#include <functional>
#include <list>
#include <vector>

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {

/// Ids that wait for their turn, of which one works at a time. An id goes on waiting while it works. Any thread may
/// call.
class DQV_API CKxDownloadQueue {
 public:
  /// Called by `StartNext`, without a lock. The result is not used.
  virtual int Download(CString /*id*/) { return 1; }
  virtual ~CKxDownloadQueue() = default;

  /// 0 when the id waits already.
  int QueueIn(const CString& id);
  /// The id neither waits nor works afterwards.
  void QueueOut(const CString& id);
  /// Despite its name, 1 when nothing waits.
  int HaveData() const;

  /// Sets the oldest id to work and returns it. Empty when one works already, or none waits.
  CString StartNext();
  /// Nothing works afterwards, and what waited still waits.
  void Stop() { Interrupt(); }

  void SetQueue(const std::list<CString>& ids);
  void GetQueue(std::list<CString>& ids) const;
  void GetCurrentWorkingId(std::vector<CString>& ids) const;

 protected:
  /// Calls `work`, which takes ids through `StartNext`. After a `Stop` it gets no more of them, and once it has
  /// returned none works. A run on another thread is awaited; inside a run, or while an id works, nothing happens.
  void Run(const std::function<void()>& work);
  /// From a `Stop` during a run to the end of that run.
  bool IsStopped() const;
  /// `Stop`, answering with the ids that worked.
  std::vector<CString> Interrupt();
  /// For a destructor, which stops the run that is under way and then awaits it: no run begins from now on.
  void RefuseRuns();
  /// Returns once no run is under way on another thread.
  void AwaitRun() { const MutexLock turn(runMutex_); }

 private:
  enum class Phase { Idle, Running, Stopped };

  bool BeginRun();
  void EndRun();

  RecursiveMutex runMutex_;  ///< Taken for a whole run, which may start another inside.
  mutable Mutex mutex_;
  Phase phase_ GUARDED_BY(mutex_) = Phase::Idle;
  bool isRefusing_ GUARDED_BY(mutex_) = false;
  std::vector<CString> working_ GUARDED_BY(mutex_);
  std::list<CString> waiting_ GUARDED_BY(mutex_);
};

}  // namespace dqv
