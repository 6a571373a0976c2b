#include "dqv/platform/base/internal/base64.h"

#include <array>

namespace dqv {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr BYTE kNoDigit = 0xFF;

constexpr std::array<BYTE, 256> kValues = [] {
  std::array<BYTE, 256> values{};
  values.fill(kNoDigit);
  for (BYTE value = 0; const char digit : kAlphabet) values[static_cast<BYTE>(digit)] = value++;
  return values;
}();

}  // namespace

std::string ToBase64(std::string_view bytes) {
  std::string text((bytes.size() * 8 + 5) / 6, '\0');
  char* out = text.data();
  unsigned bits = 0;
  int count = 0;
  for (const char byte : bytes) {
    bits = bits << 8 | static_cast<BYTE>(byte);
    for (count += 8; count >= 6; count -= 6) *out++ = kAlphabet[bits >> (count - 6) & 0x3F];
  }
  if (count > 0) *out = kAlphabet[bits << (6 - count) & 0x3F];
  return text;
}

std::optional<std::string> FromBase64(std::string_view text) {
  std::string bytes(text.size() * 6 / 8, '\0');
  char* out = bytes.data();
  unsigned bits = 0;
  int count = 0;
  for (const char digit : text) {
    const BYTE value = kValues[static_cast<BYTE>(digit)];
    if (value == kNoDigit) return std::nullopt;
    bits = bits << 6 | value;
    if ((count += 6) >= 8) *out++ = static_cast<char>(bits >> (count -= 8));
  }
  if (count == 6 || (bits & ((1U << count) - 1)) != 0) return std::nullopt;
  return bytes;
}

}  // namespace dqv
