/*
 * Plays a client's session against the simulator: recorders come on line, an alarm arrives, a
 * restart is sent and a clip is fetched. The steps share one Console, whose fields the callbacks
 * fill while PumpMessagesUntil runs, so each wait is a condition on those fields. The recorders
 * must be on line before the later steps use them.
 */
#include <iostream>
#include <optional>

#include "steps.h"

using namespace dqv;

namespace {

constexpr std::chrono::seconds kPatience(20);

/// A client's part: a window that hands the manager its messages back, and an observer that hears what they say.
class Console : public CWnd, public IQvNetDeviceMsg, public CFMessageObserver {
 public:
  // The window has to exist before InitWnd hands it to the manager.
  Console() {
    Create();
    manager.AddObject(this);
    manager.InitWnd(this);
  }

  CQvNetDevice manager;
  // Counts the events; BringOnLine compares it with the number of recorders in the store.
  long onLine = 0;
  // Empty until an alarm arrives, which is what ShowAlarm waits for. A later alarm replaces the
  // text.
  std::optional<CString> alarm;

 private:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kNetDeviceMessage) return CWnd::WindowProc(message, wParam, lParam);
    manager.MainCommandCallBack(wParam, lParam);
    return 0;
  }

  void IQvNetDeviceMsg_DvrOnline(CString id) override {
    ++onLine;
    std::cout << "  on line: " << CDataDeviceInfo::GetName(CQvDataInfo::GetData()->m_dataDevice.GetData(id)) << '\n';
  }

  void IQvNetDeviceMsg_DvrAlarm(const char* json) override { alarm = json; }
};

/// Good enough for the demo's alarm. A real client uses its JSON library.
CString TextMember(const CString& json, const CString& name) {
  // For {"DVRID":"dvr-1"} and DVRID the opening has 9 characters and is found at 1, so the value
  // starts at 10. The next quote is at 15, and Mid(10, 5) gives dvr-1.
  const CString opening = "\"" + name + "\":\"";
  const int start = json.Find(opening) + opening.GetLength();
  return json.Mid(start, json.Find('"', start) - start);
}

void BringOnLine(Console& console, int port) {
  std::cout << "Recorders, probed every 3 seconds, with their passwords checked by the web service" << std::endl;
  CQvDataInfo& store = *CQvDataInfo::GetData();
  // Set before the first AddDvr, so that the host is known when a password has to be checked.
  store.m_strWebServiceHost = Formatted("%s:%d", kSimulatorAddress, port);
  console.manager.ServerConnect(kSimulatorAddress, port);
  for (SDataDeviceInfo& recorder : store.m_dataDevice) {
    // The simulator learns the login before the manager gets the recorder and can try it. The
    // serial is taken from sIp.
    Simulate(port, Formatted("set?id=%s&serial=%s&user=%s&password=%s", recorder.sId, recorder.sIp, recorder.sUser,
                             recorder.sKey));
    console.manager.AddDvr(&recorder);
  }
  Require(PumpMessagesUntil([&] { return console.onLine == store.m_dataDevice.GetCount(); }, kPatience),
          "a recorder did not come on line");
}

void SetUpAlarmLevels(CQvAlarmManager& alarms) {
  CDataEnvironment::GetData()->SetIniDataUser("AlarmFilter", "Dvr_speed", 1);
  alarms.ReadFile(CDataEnvironment::GetData()->GetPathUser());
  SQvAlarmLevel urgent;
  urgent.sId = "urgent";
  urgent.alarmName = "Urgent";
  urgent.bSound = 1;
  // The level is added first, because the type is then tied to it by its id.
  Require(alarms.AddAlarmLevel(urgent) && alarms.SetAlarmLevel("Dvr_speed", "urgent"), "the level was refused");
}

void ShowAlarm(Console& console, int port, const CString& id) {
  std::cout << "An alarm through the message server\n";
  CQvAlarmManager alarms;
  SetUpAlarmLevels(alarms);
  // The text carries no DVRID. The one checked below is added on the way from the id of the
  // message.
  Simulate(port, Formatted(R"(message?kind=3&id=%s&text={"type":"Dvr_speed","speed":72})", id));
  Require(PumpMessagesUntil([&] { return console.alarm.has_value(); }, kPatience), "no alarm arrived");
  Require(TextMember(*console.alarm, "DVRID") == id, "the alarm names the wrong recorder");
  std::cout << "  " << *console.alarm;

  const SQvAlarmLevel* level = alarms.GetAlarmLevel(TextMember(*console.alarm, "type"), "");
  Require(level != nullptr && level->sId == "urgent", "the alarm has the wrong level");
  std::cout << "  level: " << level->alarmName << (level->bSound != 0 ? ", with sound\n" : "\n");
}

void ShowCommand(Console& console, int port, const CString& id) {
  std::cout << "A command\n";
  Require(console.manager.SetCmd_Restart(id), "the restart was refused");
  // The simulator counts the restarts, so the answer is 1 only if it had none for this recorder
  // before.
  Require(Simulate(port, "get?name=restarts&id=" + id) == "1", "the recorder did not restart");
  std::cout << "  " << id << " has accepted a restart\n";
}

}  // namespace

void ShowRecorders(int simulatorPort) {
  // Written before the console and its manager are made, so the setting is in place for the first
  // recorder.
  CDataEnvironment::GetData()->SetIniDataUser("System", "CheckDevPW", 1);
  Console console;
  BringOnLine(console, simulatorPort);
  const CString id = CQvDataInfo::GetData()->m_dataDevice.GetDataByIndex(0)->sId;
  ShowAlarm(console, simulatorPort, id);
  ShowCommand(console, simulatorPort, id);
  ShowClip(console.manager, id, simulatorPort);
  // The recorders go while the window and the observer that the manager calls are still there.
  console.manager.DeleteAll();
}
