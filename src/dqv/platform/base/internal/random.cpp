#include "dqv/platform/base/internal/random.h"

#include <sodium.h>

#include <string_view>

namespace dqv {

std::string RandomText(std::size_t length) {
  // Initialising makes the generator safe for several threads; it aborts by itself on a system without randomness.
  [[maybe_unused]] static const int initialised = sodium_init();
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string text(length, '\0');
  for (char& c : text) c = kAlphabet[randombytes_uniform(kAlphabet.size())];
  return text;
}

}  // namespace dqv
