#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dqv/platform/base/types.h"

namespace dqv {

/// The standard alphabet without padding. libsodium has this too, but in constant time, which for text that is no
/// secret costs more than the cipher does.
DQV_API std::string ToBase64(std::string_view bytes);
/// Nothing for any text that `ToBase64` cannot have written.
DQV_API std::optional<std::string> FromBase64(std::string_view text);

}  // namespace dqv
