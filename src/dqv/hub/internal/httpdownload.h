#pragma once

#include "dqv/hub/internal/recorderlink.h"
#include "dqv/hub/internal/task.h"
#include "dqv/hub/provider.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {

/// The names that a clip may have.
struct ClipNames {
  CString plain;   ///< NAME_ID_START_END_MASK.clip
  CString own;     ///< NAME_ID_START_END_MASK_KIND_HASH.clip, HASH standing for the path: it names the source.
  CString chosen;  ///< One of the two.
};

/// The built-in provider's download. The save path names a folder, in which the clip appears once it is complete. The
/// clip records its source (kind and path) in an extended attribute, and takes the plain name unless a file there is
/// not known to be of the same source; it takes the name of its own then, and also where the source cannot be recorded.
/// Only a clip of the same source is replaced, and only after a yes. Any thread may call, and the device may go away
/// after the open.
class HttpDownload final : public CProviderNetDownload {
 public:
  int NetDownloadOpen(CProviderNetDevice* device, const CString& path, int type) override;
  int NetDownloadFileStart(const CString& savePath, const CString& recorderName, COleDateTime* start, COleDateTime* end,
                           int channelMask) override;
  int GetNetDownloadFileState(std::uint64_t& whole, std::uint64_t& done) override;
  int SetNetDownloadInfo(int question, int isYes, int reserved) override;
  int NetDownloadClose() override;

 private:
  void Reset() REQUIRES(mutex_);
  void AskOrTransfer() REQUIRES(mutex_);
  void Transfer(bool mayReplace) REQUIRES(mutex_);

  Mutex mutex_;
  std::shared_ptr<RecorderLink> link_ GUARDED_BY(mutex_);
  QueryValues source_ GUARDED_BY(mutex_);
  std::string sourceText_ GUARDED_BY(mutex_);  ///< The kind and the path, as a clip file records them.
  HttpRequest request_ GUARDED_BY(mutex_);
  ClipNames names_ GUARDED_BY(mutex_);
  int state_ GUARDED_BY(mutex_) = kTaskFailed;  ///< Counts while there is no transfer.
  std::unique_ptr<Task> transfer_ GUARDED_BY(mutex_);
};

}  // namespace dqv
