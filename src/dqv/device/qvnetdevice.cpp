#include "dqv/device/qvnetdevice.h"

#include <sys/resource.h>

#include <utility>

#include "dqv/core/dataenvironment.h"
#include "dqv/core/fsystemapi.h"
#include "dqv/core/internal/json.h"
#include "dqv/device/internal/eventposter.h"
#include "dqv/device/internal/qvnetdevicethread.h"
#include "dqv/store/qvdatainfo.h"

namespace dqv {
namespace {

/// A fleet needs more descriptors than a process is usually given at first, though no more than the system allows.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  const rlim_t given = std::exchange(limit.rlim_cur, limit.rlim_max);
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  CFSystemApi::Trace("\nQv_NetDevice: open descriptors raised from %d to %d ", static_cast<int>(given),
                     static_cast<int>(limit.rlim_max));
}

}  // namespace

CQvNetDevice::CQvNetDevice()
    : events_(std::make_shared<EventPoster>()),
      alarmJson_(std::make_unique<JsonLines>()),
      manage_(std::make_unique<CNetManage>()) {
  RaiseDescriptorLimit();
  hasWholeTexts_ = manage_->GetProviderSupport(kSupportWholeTexts, 0) == 1;
  hasHeardMessages_ = hasWholeTexts_ && manage_->GetProviderSupport(kSupportHeardMessages, 0) == 1 &&
                      manage_->SendProviderMessage(kMessageResumeAfterHeard, 0, 0, 0) == 1;
  manage_->RegisterMsgCallBack(reinterpret_cast<std::uintptr_t>(this), OnMessageServerData);
  Init();
  checksPasswords_ = CDataEnvironment::GetData()->GetIniData("System", "CheckDevPW", 0) != 0;
}

CQvNetDevice::~CQvNetDevice() {
  if (!recorders_.empty()) DeleteAll();
  Exit();  // Lets a message that waits for room go, so that the stream can end.
  manage_.reset();
  CDVRHub::Release();
}

void CQvNetDevice::Init() {
  const auto handOver = [this](int message, const CString& parent) {
    const CString folder = parent + "dvrhub\\";
    CFSystemApi::DirCreate(folder);
    manage_->SendProviderMessage(message, 0, 0, reinterpret_cast<std::intptr_t>(folder.GetString()));
  };
  handOver(kMessageConfigFolder, CDataEnvironment::GetData()->GetPathConfigMain());
  handOver(kMessageTempFolder, CDataEnvironment::GetData()->GetPathTemp());
}

int CQvNetDevice::DelObject(CFMessageObserver* observer) {
  interfaces_.erase(observer);
  return CFMessageSubject::DelObject(observer);
}

IQvNetDeviceMsg& CQvNetDevice::InterfaceOf(CFMessageObserver& observer) const {
  const auto known = interfaces_.find(&observer);
  // An empty base lies at the start of its object, and so does the first base with virtual functions.
  return known != interfaces_.end() ? *known->second : reinterpret_cast<IQvNetDeviceMsg&>(observer);
}

void CQvNetDevice::InitWnd(CWnd* window) {
  pendingWindow_ = window;
  if (window == nullptr) events_->SetWindow(nullptr);
  AdoptWindow();
}

void CQvNetDevice::AdoptWindow() {
  if (pendingWindow_ == nullptr) return;
  events_->SetWindow(pendingWindow_->GetSafeHwnd());
  if (pendingWindow_->GetSafeHwnd() != nullptr) pendingWindow_ = nullptr;
}

void CQvNetDevice::Exit() { events_->SetExiting(true); }

int CQvNetDevice::AddDvr(SDataDeviceInfo* record) try {
  if (record == nullptr) return 0;
  if (recorders_.contains(record->sId)) return 1;
  AdoptWindow();
  const CString serviceHost = checksPasswords_ ? CQvDataInfo::GetData()->m_strWebServiceHost : CString();
  auto recorder = std::make_unique<SQvNetDevice>(*record, serviceHost, events_);
  record->pDvrHandle = &recorder->Device();
  recorders_.emplace(record->sId, std::move(recorder));
  return 1;
} catch (const std::system_error&) {
  CFSystemApi::Trace("\nQv_NetDevice: no thread is left for %s ", record->sId);
  return 0;
}

int CQvNetDevice::DelDvr(const CString& id) { return !recorders_.extract(id).empty(); }

void CQvNetDevice::DeleteAll() {
  Exit();
  CFSystemApi::Trace("\nQV_NetDeivce: DeleteAll() 1");
  const DWORD start = GetTickCount();
  for (const auto& [id, recorder] : recorders_) recorder->AskToStop();

  const DWORD asked = GetTickCount();
  CFSystemApi::Trace("\nQV_NetDeivce: DeleteAll() 2 Time = %d ", asked - start);
  // All were asked at once, so one wait serves them all.
  const auto deadline = SQvNetDevice::StopDeadline();
  for (const auto& [id, recorder] : recorders_) recorder->Stop(deadline);
  recorders_.clear();
  CFSystemApi::Trace("\nQV_NetDeivce: DeleteAll() 3 Time = %d End ", GetTickCount() - asked);
}

CNetDevice* CQvNetDevice::FindDevice(const CString& id) const {
  const auto found = recorders_.find(id);
  return found != recorders_.end() ? &found->second->Device() : nullptr;
}

DWORD* CQvNetDevice::GetDvrHanndle(const CString& id) const { return HandleOf(FindDevice(id)); }

int CQvNetDevice::IsOnline(const CString& id) const {
  CNetDevice* const device = FindDevice(id);
  return device != nullptr ? device->GetDeviceInfo(kInfoReachable, nullptr, nullptr) : 0;
}

void CQvNetDevice::PostMainCommandCallBack(DWORD* event) {
  if (event == nullptr) return;
  events_->Post(OwnedEvent(new SQvNetDeviceEvent(*reinterpret_cast<SQvNetDeviceEvent*>(event))));
}

void CQvNetDevice::MainCommandCallBack(WPARAM wParam, LPARAM /*lParam*/) {
  const OwnedEvent event(reinterpret_cast<SQvNetDeviceEvent*>(wParam));
  if (event == nullptr) return;
  const CString text = FixedText(event->text);
  const auto port = static_cast<int>(event->value);
  auto* const data = reinterpret_cast<DWORD*>(event->value);
  switch (event->kind) {
    case SQvNetDeviceEvent::kOnline:
      return TellObservers(&IQvNetDeviceMsg::IQvNetDeviceMsg_DvrOnline, text);
    case SQvNetDeviceEvent::kOffline:
      return TellObservers(&IQvNetDeviceMsg::IQvNetDeviceMsg_DvrOffline, text);
    case SQvNetDeviceEvent::kServerClose:
      return TellObservers(&IQvNetDeviceMsg::IQvNetDeviceMsg_ServerClose, text, port);
    case SQvNetDeviceEvent::kServerConnect:
      return TellObservers(&IQvNetDeviceMsg::IQvNetDeviceMsg_ServerConnect, text, port);
    case SQvNetDeviceEvent::kAlarm:
      return Res_DvrAlarm(text);
    case SQvNetDeviceEvent::kAlarmOld:
      return Res_DvrAlarmOld(data);
    case SQvNetDeviceEvent::kServerMessage:
      if (auto* const block = reinterpret_cast<SQvNetDeviceMessage*>(data); block != nullptr && block->posted) {
        block->posted->Hold();
      }
      return ServerCallBack(data);
    default:
      return;
  }
}

}  // namespace dqv
