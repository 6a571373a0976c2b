#pragma once

#include "dqv/platform/base/cstring.h"

namespace dqv {

// One sound plays at a time, in the background. Any thread may call these.

/// Stops the sound before and plays a WAV or Ogg Vorbis file, or else the sound of that name: one of the desktop's
/// theme ("bell") or a system alias ("SystemHand"). FALSE when there is no such sound or no sound device.
DQV_API BOOL PlaySound(const CString& fileOrAlias);
DQV_API void StopSound();

}  // namespace dqv
