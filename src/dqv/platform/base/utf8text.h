#pragma once

// Inside the library text is a `CString` in the ANSI code page. Text for the system, the screen, the network and the
// databases is UTF-8 and has these types instead, so that neither can be passed for the other; `AnsiToUtf8` and
// `Utf8ToAnsi` are the crossings. Neither type checks its bytes: what a peer sends is kept as it came.

#include <compare>
#include <concepts>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "dqv/platform/base/types.h"

namespace dqv {

class CString;

class Utf8Text {
 public:
  Utf8Text() = default;
  explicit Utf8Text(std::string bytes) : bytes_(std::move(bytes)) {}
  explicit Utf8Text(std::string_view bytes) : bytes_(bytes) {}
  explicit Utf8Text(const char* bytes) : bytes_(bytes) {}
  /// ANSI text goes through `AnsiToUtf8`.
  template <std::same_as<CString> Ansi>
  Utf8Text(const Ansi&) = delete;

  const std::string& str() const& { return bytes_; }
  std::string str() && { return std::move(bytes_); }
  std::string_view view() const { return bytes_; }
  const char* c_str() const { return bytes_.c_str(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

  Utf8Text& operator+=(const Utf8Text& more) {
    bytes_ += more.bytes_;
    return *this;
  }
  Utf8Text& operator+=(char ascii) {
    bytes_ += ascii;
    return *this;
  }
  friend Utf8Text operator+(Utf8Text a, const Utf8Text& b) { return std::move(a += b); }

  friend bool operator==(const Utf8Text&, const Utf8Text&) = default;
  friend std::strong_ordering operator<=>(const Utf8Text&, const Utf8Text&) = default;

 private:
  std::string bytes_;
};

/// Views UTF-8 bytes that another owns, for an argument; it is never stored.
class Utf8View {
 public:
  Utf8View() = default;
  Utf8View(const Utf8Text& text) : bytes_(text.view()) {}
  explicit Utf8View(std::string_view bytes) : bytes_(bytes) {}
  template <std::same_as<CString> Ansi>
  Utf8View(const Ansi&) = delete;

  std::string_view view() const { return bytes_; }

 private:
  std::string_view bytes_;
};

/// Source files are UTF-8, so a literal is already the right bytes.
inline Utf8Text operator""_utf8(const char* bytes, std::size_t size) { return Utf8Text(std::string_view(bytes, size)); }

/// The bytes as they stand, which is what a terminal expects.
DQV_API std::ostream& operator<<(std::ostream& stream, const Utf8Text& text);

}  // namespace dqv
