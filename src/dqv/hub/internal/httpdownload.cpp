#include "dqv/hub/internal/httpdownload.h"

#include <sys/xattr.h>

#include <cerrno>
#include <optional>

#include "dqv/hub/internal/httpdevice.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/path.h"

namespace dqv {
namespace {

constexpr int kLastSourceType = 2;

CString NamePart(const CString& text) {
  constexpr std::size_t kLongest = 64;
  return ToSafeFileName(CutToSize(text, kLongest));
}

std::string WireTime(const COleDateTime& time) { return time.Format("%Y%m%d-%H%M%S").Bytes(); }

/// Where a clip file came from is kept beside its bytes, so that a clip of another source cannot take its place.
constexpr const char* kSourceAttribute = "user.dqv.clip-source";

/// Nothing for a file that does not say, as one from before this was kept, or on a file system without attributes.
std::optional<std::string> RecordedSource(const CString& file) {
  const std::string native = ToNativePath(file).str();
  const ssize_t size = getxattr(native.c_str(), kSourceAttribute, nullptr, 0);
  if (size < 0) return std::nullopt;
  std::string source(static_cast<std::size_t>(size), '\0');
  const ssize_t read = getxattr(native.c_str(), kSourceAttribute, source.data(), source.size());
  if (read < 0) return std::nullopt;
  source.resize(static_cast<std::size_t>(read));
  return source;
}

/// Without it the clip is named as before, so a failure costs nothing more.
void RecordSource(const CString& file, const std::string& source) {
  setxattr(ToNativePath(file).c_str(), kSourceAttribute, source.data(), source.size(), 0);
}

/// FNV-1a, which keeps the name of a clip the same in every run.
std::uint32_t HashOf(std::string_view text) {
  std::uint32_t hash = 2166136261U;
  for (const char byte : text) hash = (hash ^ static_cast<BYTE>(byte)) * 16777619U;
  return hash;
}

int ReceiveClip(Task& task, HttpRequest request, const CString& path, const std::string& source, bool mayReplace) {
  FileReplacement file(path, {.mayReplace = mayReplace});
  request.receive = [&](std::string_view bytes, std::int64_t length) {
    // Without an announced length, a lost connection would look like the end of the clip.
    if (length < 0 || !file.Write(bytes)) return false;
    task.SetProgress(file.Position(), static_cast<std::uint64_t>(length));
    return true;
  };
  if (file.Error() == 0 && task.Send(request).IsSuccess() && file.Position() > 0 && file.Commit()) {
    RecordSource(path, source);
    return kTaskFinished;
  }
  return file.Error() == ENOSPC || file.Error() == EDQUOT ? kDownloadDiskFull : kTaskFailed;
}

}  // namespace

int HttpDownload::NetDownloadOpen(CProviderNetDevice* device, const CString& path, int type) {
  const MutexLock lock(mutex_);
  Reset();
  link_ = type >= 0 && type <= kLastSourceType ? HttpDevice::LinkOf(device) : nullptr;
  source_ = {{"path", AnsiToUtf8(path).str()}, {"type", std::to_string(type)}};
  sourceText_ = source_[1].second + ' ' + source_[0].second;
  return link_ != nullptr;
}

int HttpDownload::NetDownloadFileStart(const CString& savePath, const CString& recorderName, COleDateTime* start,
                                       COleDateTime* end, int channelMask) {
  const MutexLock lock(mutex_);
  Reset();
  if (link_ == nullptr || savePath.IsEmpty() || start == nullptr || end == nullptr || !(*start <= *end)) return 0;

  const auto mask = static_cast<DWORD>(channelMask);
  QueryValues values = source_;
  values.insert(values.end(), {{"start", WireTime(*start)}, {"end", WireTime(*end)}, {"mask", std::to_string(mask)}});
  request_ = link_->StreamRequest("clip", values);
  request_.keepsAlive = false;  // Else each job that has ended would hold three descriptors.
  const CString name = Formatted("%s%s_%s_%s_%s_%u", WithTrailingSeparator(savePath), NamePart(recorderName),
                                 NamePart(link_->Id()), WireTime(*start), WireTime(*end), mask);
  file_ = name + ".clip";
  const std::optional<std::string> recorded = RecordedSource(file_);
  if (recorded && *recorded != sourceText_) {
    file_ = Formatted("%s_%s_%08x.clip", name, source_[1].second, HashOf(source_[0].second));
  }
  AskOrTransfer();
  return 1;
}

int HttpDownload::GetNetDownloadFileState(std::uint64_t& whole, std::uint64_t& done) {
  const MutexLock lock(mutex_);
  whole = done = 0;
  if (transfer_ == nullptr) return state_;
  // In this order a finished clip has all its bytes, and the part never exceeds the whole.
  const int state = transfer_->State();
  done = transfer_->Done();
  whole = transfer_->Whole();
  return state;
}

int HttpDownload::SetNetDownloadInfo(int question, int isYes, int /*reserved*/) {
  const MutexLock lock(mutex_);
  if (state_ == kTaskFailed || (isYes != 0 && question != state_)) return 0;
  state_ = kTaskFailed;
  if (isYes != 0 && question == kDownloadFileExists) Transfer(true);
  if (isYes != 0 && question == kDownloadWrongFolder && CreateFolders(FolderOf(file_))) AskOrTransfer();
  return 1;
}

int HttpDownload::NetDownloadClose() {
  const MutexLock lock(mutex_);
  if (transfer_ != nullptr) transfer_->End();
  // A clip that is being synced cannot be stopped any more, and its owner must be able to learn that it arrived.
  if (transfer_ == nullptr || transfer_->State() != kTaskFinished) Reset();
  link_.reset();
  return 1;
}

void HttpDownload::Reset() {
  transfer_.reset();
  state_ = kTaskFailed;
}

void HttpDownload::AskOrTransfer() {
  if (!IsFolder(FolderOf(file_))) {
    state_ = kDownloadWrongFolder;
  } else if (PathExists(file_)) {
    state_ = kDownloadFileExists;
  } else {
    Transfer(false);
  }
}

void HttpDownload::Transfer(bool mayReplace) {
  transfer_ = std::make_unique<Task>([request = request_, file = file_, source = sourceText_, mayReplace](Task& task) {
    return ReceiveClip(task, request, file, source, mayReplace);
  });
}

}  // namespace dqv
