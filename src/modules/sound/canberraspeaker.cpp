// The sound module. It stands apart from the desktop module so that an alarm tone does not load Qt.

#include <canberra.h>

#include "dqv/platform/ui/internal/speaker.h"

namespace dqv {
namespace {

class CanberraSpeaker final : public Speaker {
 public:
  bool PlayFile(const Utf8Text& nativePath) override { return Play(CA_PROP_MEDIA_FILENAME, nativePath); }
  bool PlayThemeSound(const Utf8Text& name) override { return Play(CA_PROP_EVENT_ID, name); }

  void Stop() override {
    if (context_ != nullptr) ca_context_cancel(context_, kSoundId);
  }

 private:
  static constexpr std::uint32_t kSoundId = 1;

  bool Play(const char* property, const Utf8Text& value) {
    Stop();
    if (context_ == nullptr && ca_context_create(&context_) != CA_SUCCESS) return false;
    return ca_context_play(context_, kSoundId, property, value.c_str(), nullptr) == CA_SUCCESS;
  }

  ca_context* context_ = nullptr;  // Never destroyed: its thread may still be playing when the process ends.
};

constinit CanberraSpeaker speaker;

}  // namespace

Speaker* DqvOpenSpeaker() { return &speaker; }

}  // namespace dqv
