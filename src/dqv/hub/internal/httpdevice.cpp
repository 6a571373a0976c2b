/*
 * Turns the calls on one recorder into HTTP requests over a RecorderLink. An open publishes its
 * link before it asks the recorder, and isOpen_ turns true only once the recorder has accepted.
 * Requests that wait for an answer take their own shared pointer from OpenLink and run without the
 * mutex, so a close can cut the link under them. An update runs as a separate Task, which
 * SetConfig starts and stops and GetConfigState watches.
 */
#include "dqv/hub/internal/httpdevice.h"

#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/save.h"

namespace dqv {
namespace {

bool IsConfigPart(int type) { return type == DCFG_DEVICE || type == DCFG_ALL; }

QueryValues PartOf(int type) { return {{"part", type == DCFG_ALL ? "all" : "device"}}; }

int SendUpdate(Task& task, HttpRequest request, CFile& file, std::uint64_t size) {
  request.upload = {size, [&](std::uint64_t position, std::span<char> buffer) -> std::size_t {
                      if (position != task.Done()) return 0;  // The file is read once, from front to back.
                      try {
                        const std::size_t count = file.Read(buffer.data(), buffer.size());
                        task.SetProgress(position + count, size);
                        return count;
                      } catch (const CFileException&) {
                        return 0;
                      }
                    }};
  // Success needs both a good reply and a file read to its end. If the recorder answers early, or
  // the file has shrunk since its length was taken, Done() stays below size and the update counts
  // as failed.
  return task.Send(request).IsSuccess() && task.Done() == size ? kTaskFinished : kTaskFailed;
}

}  // namespace

std::shared_ptr<RecorderLink> HttpDevice::LinkOf(CProviderNetDevice* device) {
  auto* const ours = dynamic_cast<HttpDevice*>(device);
  return ours != nullptr ? ours->OpenLink() : nullptr;
}

int HttpDevice::OpenNetDevice(NetDeviceInfo* info) {
  if (info == nullptr) return 0;
  const auto link = std::make_shared<RecorderLink>(*info);
  MutexLock lock(mutex_);
  if (link_ != nullptr) link_->Cut();
  link_ = link;
  isOpen_ = false;

  // If the lock were kept here, a close could not reach the link to cut it until the recorder had
  // answered.
  lock.Unlock();
  const bool isAccepted = link->Get("open").IsSuccess();
  lock.Lock();

  // A close or another open came in during the request and now decides link_ and isOpen_, so this
  // open fails even if the recorder accepted it.
  if (link_ != link) return 0;
  isOpen_ = isAccepted;
  if (!isAccepted) link_.reset();
  return isAccepted;
}

int HttpDevice::CloseNetDevice() {
  const MutexLock lock(mutex_);
  // The stopped task is kept, so GetConfigState can still report on it after the close.
  if (update_ != nullptr) update_->Stop();
  if (link_ != nullptr) link_->Cut();
  link_.reset();
  isOpen_ = false;
  return 1;
}

DWORD HttpDevice::GetProviderSupport(int first, int /*second*/) { return first == kSupportProbeNotSent ? 1 : 0; }

int HttpDevice::GetDeviceInfo(int type, void* /*input*/, void* output) {
  const auto link = OpenLink();
  if (type != kInfoReachable || link == nullptr) return 0;
  const HttpReply reply = link->Get("probe");
  // The output is written in this case alone, so the caller has to set it to another value
  // beforehand to tell the cases apart.
  if (reply.outcome == HttpOutcome::NoResources && output != nullptr) *static_cast<int*>(output) = kProbeNotSent;
  return reply.IsSuccess();
}

int HttpDevice::GetConfig(int type, int /*channel*/, const char* file, int /*length*/, int* returned) {
  const auto link = OpenLink();
  if (!IsConfigPart(type) || link == nullptr) return 0;
  const HttpReply reply = link->Get("config", PartOf(type));
  // A recorder's configuration may hold its passwords.
  if (!reply.IsSuccess() || !SaveFile(file, reply.body, {.mode = 0600})) return 0;
  if (returned != nullptr) *returned = static_cast<int>(reply.body.size());
  return 1;
}

int HttpDevice::SetConfig(int type, int /*channel*/, const char* file, int /*length*/) {
  if (type == kConfigUpdate) return StartUpdate(file);
  if (type == kConfigUpdateStop) return StopUpdate();
  // Only types 100 and 0xFFFF get as far as reading the file; any other type, or a file that
  // cannot be read, returns 0 without a request.
  std::optional<std::string> content = IsConfigPart(type) ? ReadWholeFile(file) : std::nullopt;
  return content && Post("config", PartOf(type), std::move(*content));
}

int HttpDevice::GetConfigState(int type, int* state, int* percent) {
  const MutexLock lock(mutex_);
  if (type != kConfigUpdate || update_ == nullptr || state == nullptr || percent == nullptr) return 0;
  *state = update_->State();
  *percent = update_->Percent();
  return 1;
}

int HttpDevice::ControlDevice(int code, int /*first*/, int /*second*/) {
  if (code == kControlRestart) return Post("restart");
  return code == kControlShutdown && Post("shutdown");
}

int HttpDevice::OpenTalk(int /*first*/, int /*second*/) { return Post("talk/open"); }

int HttpDevice::CloseTalk() { return Post("talk/close"); }

std::shared_ptr<RecorderLink> HttpDevice::OpenLink() {
  const MutexLock lock(mutex_);
  // While an open waits for its answer, link_ is already set; isOpen_ keeps the other calls off it
  // until then.
  return isOpen_ ? link_ : nullptr;
}

bool HttpDevice::Post(std::string_view operation, const QueryValues& values, std::string body) {
  const auto link = OpenLink();
  return link != nullptr && link->Post(operation, values, std::move(body));
}

bool HttpDevice::StartUpdate(const CString& file) try {
  const auto source = std::make_shared<CFile>(file);
  const MutexLock lock(mutex_);
  // A running update blocks a new one, but not once it has been told to stop, even if its state
  // still reads as running.
  if (!isOpen_ || (update_ != nullptr && update_->State() == kTaskRunning && !update_->IsStopped())) return false;
  update_ = std::make_unique<Task>([request = link_->StreamRequest("update"), source, size = source->GetLength()](
                                       Task& task) { return SendUpdate(task, request, *source, size); });
  return true;
} catch (const CFileException&) {
  return false;
}

bool HttpDevice::StopUpdate() {
  const MutexLock lock(mutex_);
  if (update_ == nullptr || update_->State() != kTaskRunning) return false;
  update_->Stop();
  return true;
}

}  // namespace dqv
