#pragma once

#include <vector>

#include "dqv/model/fdatamanager.h"

namespace dqv {

/// One step of a patrol scheme: it shows its devices in its windows in turn, a windowful for each step time.
class DQV_API CDataPatrol_Item : public CFDataManagerBase {
 public:
  /// All four copy, and ignore a null pointer. A running step goes on, from the first device if it was past the last.
  void SetDeviceId(const std::vector<CString>* ids);
  void GetDeviceId(std::vector<CString>* ids) const;
  void SetWindowsId(const std::vector<CString>* ids);
  void GetWindowsId(std::vector<CString>* ids) const;

  void SetTimerAll(int time) { stepTime_ = time; }
  int GetTimerAll() const { return stepTime_; }

  void Start();
  void Stop() { cursor_ = kStopped; }

  /// Counts one unit of time. 0 when the next devices are due, which they are at once after `Start`.
  int DecTime();
  /// The next device for each window. None while the step is stopped or has no device.
  void Next(std::vector<CString>* ids);

 private:
  static constexpr int kStopped = -1;

  std::vector<CString> deviceIds_;
  std::vector<CString> windowIds_;
  int stepTime_ = 60;
  int cursor_ = kStopped;
  int countdown_ = 0;
};

/// A patrol scheme and its steps.
class DQV_API CDataPatrols : public CFDataManager<CDataPatrol_Item> {};

/// All patrol schemes, and their XML file.
class DQV_API CDataPatrolsManager : public CFDataManager<CDataPatrols> {
 public:
  /// After a failure an earlier file is still whole.
  int WriteFile(const CString& path) const;
  /// Takes the file's id and name, and adds the schemes whose ids are new. After a failure nothing has changed. A list
  /// that was written empty reads as one empty id.
  int ReadFile(const CString& path);
};

}  // namespace dqv
