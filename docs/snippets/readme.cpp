// The client of the README, whole.
// snippet
#include <dqv/DQvPublicData.h>

#include <iostream>
using namespace dqv;

struct Client : CWnd, IQvNetDeviceMsg, CFMessageObserver {
  CQvNetDevice recorders;
  void IQvNetDeviceMsg_DvrOnline(CString id) override { std::cout << id << " is on line" << std::endl; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // MainCommandCallBack does its work inside the window procedure, so the observer is called
    // only while main pumps messages.
    if (message == kNetDeviceMessage) recorders.MainCommandCallBack(wParam, lParam);
    return 0;
  }
};

int main() {
  CQvDataInfo::GetData()->ReadData();  // config/data.xml beside the program
  Client client;
  client.Create();
  client.recorders.AddObject(&client);
  client.recorders.InitWnd(&client);
  for (SDataDeviceInfo& recorder : CQvDataInfo::GetData()->m_dataDevice) client.recorders.AddDvr(&recorder);
  // The condition is never true, so the loop ends only when the minute is up, and the program with
  // it.
  PumpMessagesUntil([] { return false; }, std::chrono::minutes(1));
}
// end of snippet
