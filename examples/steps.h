#pragma once

#include <dqv/DQvPublicData.h>

#include <stdexcept>

/// The address of tools/simulator, which stands in for the recorders and the servers.
inline constexpr const char* kSimulatorAddress = "127.0.0.1";

inline void Require(bool holds, const char* what) {
  if (!holds) throw std::runtime_error(what);
}

/// Brings the store's recorders on line, waits for an alarm and sends a command.
void ShowRecorders(int simulatorPort);
