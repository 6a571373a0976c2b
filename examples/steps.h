#pragma once

#include <dqv/DQvPublicData.h>

#include <stdexcept>

/// The address of tools/simulator, which stands in for the recorders and the servers.
inline constexpr const char* kSimulatorAddress = "127.0.0.1";

inline void Require(bool holds, const char* what) {
  if (!holds) throw std::runtime_error(what);
}

/// Steers the simulator or asks it something; docs/recorder-protocol.md and docs/web-services.md list the requests.
inline dqv::CString Simulate(int port, const dqv::CString& request) {
  dqv::CString reply;
  dqv::CString outcome;
  const dqv::CString url = dqv::Formatted("http://%s:%d/control/%s", kSimulatorAddress, port, request);
  Require(dqv::CFHttpSend::GetContent(url, "", reply, outcome), "the simulator does not answer");
  return reply;
}

/// Fills the store with three buses from the web platform.
void ImportFleet(dqv::CQvDataInfo& store, int simulatorPort);
/// Brings the store's recorders on line, waits for an alarm, sends a command and downloads a clip.
void ShowRecorders(int simulatorPort);
/// Downloads from a recorder that is on line, and checks the file.
void ShowClip(dqv::CQvNetDevice& recorders, const dqv::CString& id, int simulatorPort);
