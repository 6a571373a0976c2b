#pragma once

#include <functional>
#include <vector>

#include "dqv/device/qvnetdevice.h"

namespace dqv::test {

/// A recorder manager with its window, and an observer that notes each event as one line.
class RecorderClient : public CWnd, public IQvNetDeviceMsg, public CFMessageObserver {
 public:
  RecorderClient() {
    manager.AddObject(this);
    manager.InitWnd(this);
    Create();
  }

  /// The record of a recorder that is reached this way, such as one of the simulator.
  static SDataDeviceInfo RecordOf(const NetDeviceInfo& info) {
    SDataDeviceInfo record;
    CDataDeviceInfo::InitData(record);
    record.sId = info.id;
    record.sIp = info.address;
    record.nPort = info.port;
    record.sUser = info.user;
    record.sKey = info.password;
    return record;
  }

  CQvNetDevice manager;
  std::vector<CString> events;
  /// Called after each event is noted.
  std::function<void()> onEvent;
  /// Whether the window hands 0 to `MainCommandCallBack` in place of the message's `lParam`.
  bool handsOverZero = false;

 private:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kNetDeviceMessage) manager.MainCommandCallBack(wParam, handsOverZero ? 0 : lParam);
    return 0;
  }

  void Note(CString event) {
    events.push_back(std::move(event));
    if (onEvent) onEvent();
  }

  void IQvNetDeviceMsg_ServerClose(CString address, int port) override {
    Note(Formatted("close %s:%d", address, port));
  }
  void IQvNetDeviceMsg_ServerConnect(CString address, int port) override {
    Note(Formatted("connect %s:%d", address, port));
  }
  void IQvNetDeviceMsg_DvrOnline(CString id) override { Note("online " + id); }
  void IQvNetDeviceMsg_DvrOffline(CString id) override { Note("offline " + id); }
  void IQvNetDeviceMsg_DvrStateChange(int type, SDataDeviceInfo* r) override {
    Note(Formatted("state %d: id=%s name=%s channels=%d type=%d ports=%d/%d/%d user=%s auto=%d", type, r->sId, r->name,
                   r->nChannelCount, r->nDevType, r->nPort, r->nWebPort, r->nServerPort, r->sUser, r->nAutoData));
  }
  void IQvNetDeviceMsg_DvrAlarm(const char* json) override { Note(json); }
  void IQvNetDeviceMsg_DvrAlarmOld(DWORD* data) override { Note(Formatted("old alarm %d", *data)); }
};

}  // namespace dqv::test
