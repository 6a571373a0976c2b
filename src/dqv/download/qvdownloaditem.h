#pragma once

#include "dqv/download/qvdownload.h"

namespace dqv {

/// A job: the clips of one recorder and source type, downloaded in turn as `Timer` is called. It lets a clip replace
/// the earlier file that the provider names for it (for the built-in provider, only one of the same source), and
/// creates missing folders. Clips stay in the store with their last state; deleting one that is under way gives it up.
/// No call waits. Belongs to one thread.
class DQV_API CQvDownloadItem : public CBaseDataInfo<SQvDownload>, public IQvDownload_Msg {
 public:
  CQvDownloadItem() { download_.Init(this); }

  /// The name, the type and the recorder hold for clips that are added afterwards.
  void Init(const CString& key, const CString& name, EQvDownloadType type, DWORD* recorder);
  /// Like a comparison, 0 when this is the job of that key and type.
  int IsData(const CString& key, EQvDownloadType type) const { return key != key_ || type != type_; }
  CString GetName() const { return name_; }
  /// `Finished` says that no clip waits, not that each has arrived.
  EQvDownloadStateType GetState() const { return state_; }

  /// 0, and nothing changes, when the start or the end lies strictly inside a clip of the job, ended or not.
  int Add(COleDateTime start, COleDateTime end, const std::vector<int>& channels, const CString& path,
          const CString& savePath);

  void Start();
  /// The clip that is under way waits again, and is later begun anew.
  void Stop();
  /// Polls the clip that is under way, and starts the next when it has ended.
  void Timer();

  int IQvDownload_Msg_RecordIsCover(CString /*clipId*/) override { return 1; }
  int IQvDownload_Msg_DirWrongIsChange(CString /*clipId*/) override { return 1; }

 protected:
  void DownNext();

 private:
  void MakeCurrent(SQvDownload& clip);
  void PutCurrentBack();

  CString key_;
  CString name_;
  EQvDownloadType type_ = EQvDownloadType_0;
  DWORD* recorder_ = nullptr;
  EQvDownloadStateType state_ = EQvDownloadStateType_None;
  CQvDownload download_;
  std::weak_ptr<SQvDownload> current_;  ///< Expires when the client deletes the clip.
};

}  // namespace dqv
