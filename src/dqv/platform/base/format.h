#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "dqv/platform/base/types.h"

namespace dqv {

/// One value for `FormatText`. It remembers its type, so no format can make the formatter read the wrong thing.
struct FormatArgument {
  enum class Kind { Signed, Unsigned, Real, Text };

  template <class T>
  FormatArgument(const T& value) {
    if constexpr (std::is_enum_v<T>) {
      *this = FormatArgument(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
      kind = std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned;
      isWide = sizeof(T) > sizeof(int);
      bits = static_cast<std::uint64_t>(+value);
    } else if constexpr (std::is_floating_point_v<T>) {
      kind = Kind::Real;
      real = static_cast<double>(value);
    } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
      text = value != nullptr ? value : "(null)";
    } else if constexpr (std::is_pointer_v<T>) {
      *this = FormatArgument(reinterpret_cast<std::uintptr_t>(value));
    } else {
      text = value;
    }
  }

  Kind kind = Kind::Text;
  bool isWide = false;
  std::uint64_t bits = 0;
  double real = 0;
  std::string_view text;
};

/// `printf` in the "C" locale. Size prefixes (`l`, `ll`, `I64` ...) are accepted and ignored, since each argument knows
/// its size. A conversion that is unknown or has no argument is copied as it stands.
DQV_API std::string FormatText(std::string_view format, std::initializer_list<FormatArgument> arguments);

}  // namespace dqv
