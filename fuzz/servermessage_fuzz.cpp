/*
 * Passes the input to the manager as the text of an alarm and then of a state message, and checks
 * that reported alarms name the recorder it came from.
 */
#include "dqv/core/internal/json.h"
#include "fuzz.h"
#include "support/recorderclient.h"
#include "support/scratchenvironment.h"

void dqv::Fuzz(std::string_view input) {
  static const test::ScratchEnvironment scratch;
  test::RecorderClient client;
  SQvNetDeviceMessage message{{0, Tamso_MsgInfo::kFromRecorder, Tamso_MsgInfo::kAlarm}, "D17", {}, nullptr};
  input.copy(message.info.text, sizeof message.info.text);
  // A text that fills the buffer exactly leaves no room for the closing NUL, so it counts as too
  // long as well.
  if (input.size() >= sizeof message.info.text) message.wholeText = input;
  client.manager.ServerCallBack(reinterpret_cast<DWORD*>(&message));
  for (const CString& alarm : client.events) {
    Check(JsonText(JsonMember(ParseAnsiJson(alarm).value_or(Json::Value()), "DVRID")) == "D17");
  }

  message.info.kind = Tamso_MsgInfo::kState;
  client.manager.ServerCallBack(reinterpret_cast<DWORD*>(&message));
}
