#pragma once

#include <cstring>
#include <string_view>

namespace dqv {

/// The number or record stored at `position`; zero when it does not lie wholly inside the bytes.
template <class Value>
Value ValueAt(std::string_view bytes, std::size_t position) {
  Value value{};
  if (position <= bytes.size() && bytes.size() - position >= sizeof value) {
    std::memcpy(&value, bytes.data() + position, sizeof value);
  }
  return value;
}

}  // namespace dqv
