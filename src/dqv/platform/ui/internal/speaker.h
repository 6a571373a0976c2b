#pragma once

#include "dqv/platform/base/types.h"
#include "dqv/platform/base/utf8text.h"

namespace dqv {

/// The sound module implements it. One thread calls at a time, and each call first ends the sound before.
class Speaker {
 public:
  virtual bool PlayFile(const Utf8Text& nativePath) = 0;
  virtual bool PlayThemeSound(const Utf8Text& name) = 0;
  virtual void Stop() = 0;

 protected:
  ~Speaker() = default;
};

/// What the module exports.
extern "C" DQV_API Speaker* DqvOpenSpeaker();

}  // namespace dqv
