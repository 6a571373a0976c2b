#pragma once

#include <vector>

#include "dqv/core/dataenvironment.h"

namespace dqv {

/// The alarm types that the settings switch on, in their order there.
inline std::vector<CString> WatchedAlarmTypes() {
  const CDataEnvironment& settings = *CDataEnvironment::GetData();
  CStringArray keys;
  settings.GetSessionItems("AlarmFilter", keys);
  std::vector<CString> types;
  for (const CString& key : keys) {
    if (settings.GetIniData("AlarmFilter", key, 0) == 1) types.push_back(key);
  }
  return types;
}

/// Any other value has neither effect.
enum class ChannelTimeMode {
  RulePerType = 0,  ///< Plans are ignored, and each new type gets a rule of its own.
  Plans = 1,
};

inline ChannelTimeMode ReadChannelTimeMode() {
  return ChannelTimeMode{CDataEnvironment::GetData()->GetIniData("Alarm", "AlarmChannelTime", 1)};
}

}  // namespace dqv
