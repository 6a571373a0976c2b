#include <thread>

#include "dqv/core/dataenvironment.h"
#include "dqv/core/fsystemapi.h"
#include "dqv/core/internal/json.h"
#include "dqv/device/internal/deviceintervals.h"
#include "dqv/device/internal/eventposter.h"
#include "dqv/device/qvnetdevice.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

constexpr int kStateReported = 1;

std::atomic<bool> hasProcessConnected;

/// Nothing for a text that is no JSON object.
std::optional<CString> AlarmWithRecorder(JsonLines& json, std::string_view text, const CString& recorderId) {
  std::optional<Json::Value> alarm = json.Parse(text);
  if (!alarm || !(alarm->isObject() || alarm->isNull())) return std::nullopt;
  (*alarm)["DVRID"] = JsonFrom(recorderId);
  return json.Write(*alarm);
}

SDataDeviceInfo RecorderFromReport(std::string_view report) {
  const auto field = [&](std::size_t index) { return FieldAt(report, ',', index); };
  SDataDeviceInfo record;
  CDataDeviceInfo::InitData(record);
  record.nAutoData = 1;
  record.name = field(0);
  record.sId = field(1);
  record.nChannelCount = ToInt(field(2));
  record.nDevType = ToInt(field(3));
  record.nPort = ToInt(field(4));
  record.nWebPort = ToInt(field(5));
  record.sUser = field(6);
  return record;
}

}  // namespace

void CQvNetDevice::ServerConnect(const CString& address, int port) {
  AdoptWindow();
  if (!serverAddress_.IsEmpty()) {
    events_->Post(SQvNetDeviceEvent::kServerClose, address, port);
    std::this_thread::sleep_for(TheDeviceIntervals().serverChange);
  }
  if (hasProcessConnected.exchange(true)) ServerClose();
  const std::shared_ptr<MessageStream> stream = events_->BeginStream();
  events_->SetExiting(false);
  manage_->ConnectMsgServer(kMessageServerType, address, port);
  // Only the provider knows whether its new stream goes on from where the client stands with the old one.
  int unused = 0;
  if (heardServer_ == nullptr || !hasHeardMessages_ ||
      manage_->GetProviderMessage(kMessageSameServer, unused, unused, unused) != 1) {
    heardServer_ = std::make_shared<HeardServer>();
  }
  stream->server = heardServer_;
  events_->Post(SQvNetDeviceEvent::kServerConnect, address, port);
  serverAddress_ = address;
  serverPort_ = port;
}

void CQvNetDevice::ServerConnect() { manage_->ConnectMsgServer(kMessageServerType, "127.0.0.1", 0); }

void CQvNetDevice::ServerClose() {
  DeleteAll();
  manage_->CloseMsgServer();
}

void CQvNetDevice::ServerRestart() { ServerConnect(serverAddress_, serverPort_); }

void CQvNetDevice::OnMessageServerData(std::uintptr_t user, Tamso_MsgInfo* message, char* recorderId) {
  if (user == 0 || message == nullptr) return;
  auto& manager = *reinterpret_cast<CQvNetDevice*>(user);
  auto copy = std::make_unique<SQvNetDeviceMessage>();
  copy->info = *message;
  SetFixedText(copy->recorderId, recorderId != nullptr ? recorderId : "");
  std::optional<std::uint64_t> number;
  if (manager.hasWholeTexts_ && message->reserved == Tamso_MsgInfoWhole::kMark) {
    const auto* const whole = reinterpret_cast<const Tamso_MsgInfoWhole*>(message);
    const std::string_view text(whole->text, whole->size);
    if (text != FixedText(copy->info.text)) copy->wholeText = text;
    if (manager.hasHeardMessages_) number = whole->number;
  }
  manager.events_->Post(std::move(copy), number);
}

// It must never drop a message that the observers were not told of: it drops only one whose number is not above the
// last one heard from the same server, which numbers its messages upwards. Such a one comes again when a connect went
// on from where the client stood while the old stream's messages were still on their way.
bool CQvNetDevice::Hear(const PostedMessage& posted) {
  if (!posted.number || posted.stream->server == nullptr) return true;
  HeardServer& server = *posted.stream->server;
  if (server.lastHeard && *posted.number <= *server.lastHeard) return false;
  server.lastHeard = posted.number;
  // Before the observers, which may connect anew: this one has been heard by then. The provider's place belongs to the
  // server of its last connect.
  if (posted.stream->server == heardServer_) {
    manage_->SendProviderMessage(kMessageHeard, 0, 0, static_cast<std::intptr_t>(*posted.number));
  }
  return true;
}

void CQvNetDevice::ServerCallBack(DWORD* block) {
  const auto* const message = reinterpret_cast<SQvNetDeviceMessage*>(block);
  if (message == nullptr || events_->IsExiting()) return;
  if (message->posted != nullptr && !Hear(*message->posted)) return;
  if (message->info.source != Tamso_MsgInfo::kFromRecorder) return;
  Decode(message->info.kind, FixedText(message->recorderId),
         message->wholeText.empty() ? FixedText(message->info.text) : std::string_view(message->wholeText));
}

void CQvNetDevice::Decode(DWORD kind, const CString& recorderId, std::string_view text) {
  if (kind == Tamso_MsgInfo::kState) {
    DebugTrace("\n%s ", text);
    Res_DvrStateChange(kStateReported, CString(text));
  } else if (kind == Tamso_MsgInfo::kAlarm) {
    const std::optional<CString> alarm = AlarmWithRecorder(*alarmJson_, text, recorderId);
    if (alarm) {
      Res_DvrAlarm(*alarm);
    } else {
      CFSystemApi::Trace("\nQv_NetDevice: an alarm of %s is dropped, as its %d bytes are no JSON object ", recorderId,
                         static_cast<int>(text.size()));
    }
  } else if (kind == Tamso_MsgInfo::kPosition) {
    DebugTrace("\n %s ", text);
    std::string position(text);
    Res_DvrGps(position.data());
  }
}

void CQvNetDevice::Res_DvrStateChange(int type, const CString& text) {
  if (CDataEnvironment::GetData()->GetIsProgramExit() == 1) return;
  SDataDeviceInfo record = RecorderFromReport(text);
  if (!record.sId.IsEmpty()) NotifyDeviceStateChange(type, &record);
}

void CQvNetDevice::NotifyDeviceStateChange(int type, SDataDeviceInfo* record) {
  TellObservers(&IQvNetDeviceMsg::IQvNetDeviceMsg_DvrStateChange, type, record);
}

void CQvNetDevice::Res_DvrAlarm(const char* json) { TellObservers(&IQvNetDeviceMsg::IQvNetDeviceMsg_DvrAlarm, json); }

void CQvNetDevice::Res_DvrAlarmOld(DWORD* data) { TellObservers(&IQvNetDeviceMsg::IQvNetDeviceMsg_DvrAlarmOld, data); }

}  // namespace dqv
