#pragma once

#include <clocale>

namespace dqv {

/// The "C" locale. A host program, or Qt inside it, may switch the process to one with a decimal comma; the numbers in
/// our files must not follow.
inline locale_t ClassicLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

}  // namespace dqv
