#pragma once

// Reads the text tables in which the system describes itself, without the heap and without locks. Paths are native.

#include <fcntl.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "dqv/platform/base/descriptor.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {

/// Calls `visit(line)` for each line, and not at all when the file cannot be read. A line that is longer than any path
/// arrives in pieces.
template <class Visit>
void ForEachLine(const char* path, Visit visit) {
  const Descriptor file(open(path, O_RDONLY | O_CLOEXEC));
  std::array<char, 4352> buffer{};
  std::string_view rest(buffer.data(), 0);
  while (true) {
    std::memmove(buffer.data(), rest.data(), rest.size());
    const ssize_t count =
        TEMP_FAILURE_RETRY(read(file.Get(), buffer.data() + rest.size(), buffer.size() - rest.size()));
    rest = {buffer.data(), rest.size()};
    if (count <= 0) break;
    rest = {buffer.data(), rest.size() + count};
    for (std::size_t end = 0; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
      visit(rest.substr(0, end));
    }
    if (rest.size() == buffer.size()) visit(std::exchange(rest, rest.substr(0, 0)));
  }
  if (!rest.empty()) visit(rest);
}

/// Calls `visit(label, value)` for each line that holds the separator.
template <class Visit>
void ForEachEntry(const char* path, char separator, Visit visit) {
  ForEachLine(path, [&](std::string_view line) {
    const std::size_t at = line.find(separator);
    if (at != std::string_view::npos) visit(Trimmed(line.substr(0, at)), Trimmed(line.substr(at + 1)));
  });
}

/// Takes the leading number, 0 when there is none, and the one character behind it off `text`.
template <class Number>
Number TakeNumber(std::string_view& text, int base = 10) {
  Number number = 0;
  const char* end = std::from_chars(text.data(), text.data() + text.size(), number, base).ptr;
  text.remove_prefix(std::min<std::size_t>(end - text.data() + 1, text.size()));
  return number;
}

}  // namespace dqv
