#include "dqv/hub/internal/httpdownload.h"

#include <sys/xattr.h>

#include <cerrno>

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

enum class Source { kSame, kOther, kUnknown };

/// `kUnknown` for a file that does not say: one from before sources were kept, one copied without its attributes, or
/// any on a file system that keeps none.
Source SourceOf(const CString& file, const std::string& source) {
  // One byte more, so that a longer source cannot read as the same.
  std::string recorded(source.size() + 1, '\0');
  const ssize_t size = getxattr(ToNativePath(file).c_str(), kSourceAttribute, recorded.data(), recorded.size());
  if (size < 0) return errno == ERANGE ? Source::kOther : Source::kUnknown;
  return std::string_view(recorded.data(), static_cast<std::size_t>(size)) == source ? Source::kSame : Source::kOther;
}

/// False only where the file system says that it keeps no attributes.
bool KeepsSources(const CString& folder) {
  return getxattr(ToNativePath(folder).c_str(), kSourceAttribute, nullptr, 0) >= 0 || errno != ENOTSUP;
}

/// FNV-1a, which keeps the name of a clip the same in every run.
std::uint32_t HashOf(std::string_view text) {
  std::uint32_t hash = 2166136261U;
  for (const char byte : text) hash = (hash ^ static_cast<BYTE>(byte)) * 16777619U;
  return hash;
}

/// Whether `file`, which exists, is a clip of `source`. A name of its own says so where the file cannot.
bool IsOfSource(const ClipNames& names, const CString& file, const std::string& source) {
  const Source recorded = SourceOf(file, source);
  return recorded == Source::kSame || (recorded == Source::kUnknown && file == names.own);
}

int ReceiveClip(Task& task, HttpRequest request, const ClipNames& names, const std::string& source, bool mayReplace) {
  FileReplacement file(names.chosen, {.mayReplace = mayReplace});
  request.receive = [&](std::string_view bytes, std::int64_t length) {
    // Without an announced length, a lost connection would look like the end of the clip.
    if (length < 0 || !file.Write(bytes)) return false;
    task.SetProgress(file.Position(), static_cast<std::uint64_t>(length));
    return true;
  };
  if (file.Error() != 0 || !task.Send(request).IsSuccess() || file.Position() == 0) {
    return file.Error() == ENOSPC || file.Error() == EDQUOT ? kDownloadDiskFull : kTaskFailed;
  }
  // On the temporary, so that no clip is ever seen without its source. A clip whose source cannot be kept is named
  // after it instead.
  const bool isRecorded = fsetxattr(file.TemporaryDescriptor(), kSourceAttribute, source.data(), source.size(), 0) == 0;
  CString name = isRecorded ? names.chosen : names.own;
  bool isCommitted = name == names.chosen ? file.Commit() : file.CommitAs(name);
  // Another download of the same span came first. Its clip, when of this source, is this one; else this one takes its
  // own name.
  if (!isCommitted && file.Error() == EEXIST && !IsOfSource(names, name, source) && name != names.own) {
    name = names.own;
    isCommitted = file.CommitAs(name);
  }
  if (isCommitted || (file.Error() == EEXIST && IsOfSource(names, name, source))) return kTaskFinished;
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
  request_.keepsAlive = false;  // Else each job that has ended would hold its connection.
  const CString name = Formatted("%s%s_%s_%s_%s_%u", WithTrailingSeparator(savePath), NamePart(recorderName),
                                 NamePart(link_->Id()), WireTime(*start), WireTime(*end), mask);
  names_.plain = name + ".clip";
  names_.own = Formatted("%s_%s_%08x.clip", name, source_[1].second, HashOf(source_[0].second));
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
  if (isYes != 0 && question == kDownloadWrongFolder && CreateFolders(FolderOf(names_.plain))) AskOrTransfer();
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
  const CString folder = FolderOf(names_.plain);
  if (!IsFolder(folder)) {
    state_ = kDownloadWrongFolder;
    return;
  }
  // A file whose source is not known to be this one is never replaced. Where the attributes tell that two paths share
  // a hash, the second has no name left and fails.
  if (KeepsSources(folder) && (!PathExists(names_.plain) || SourceOf(names_.plain, sourceText_) == Source::kSame)) {
    names_.chosen = names_.plain;
  } else if (!PathExists(names_.own) || IsOfSource(names_, names_.own, sourceText_)) {
    names_.chosen = names_.own;
  } else {
    return;
  }
  if (PathExists(names_.chosen)) {
    state_ = kDownloadFileExists;
  } else {
    Transfer(false);
  }
}

void HttpDownload::Transfer(bool mayReplace) {
  transfer_ = std::make_unique<Task>([request = request_, names = names_, source = sourceText_, mayReplace](
                                         Task& task) { return ReceiveClip(task, request, names, source, mayReplace); });
}

}  // namespace dqv
