#pragma once

#include <compare>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dqv/platform/base/array.h"
#include "dqv/platform/base/codepage.h"
#include "dqv/platform/base/format.h"

namespace dqv {

/// Bytes in the ANSI code page, zero bytes included. Positions and lengths count bytes, but searching, replacing and
/// case folding step by character. Positions outside the text are clamped, never a fault.
class DQV_API CString {
 public:
  CString() = default;
  /// A null pointer is the empty text.
  CString(const char* text) : text_(text != nullptr ? text : "") {}
  CString(const char* bytes, int length) : text_(bytes, length > 0 ? static_cast<std::size_t>(length) : 0) {}
  CString(std::string text) : text_(std::move(text)) {}
  CString(std::string_view text) : text_(text) {}

  operator const char*() const { return text_.c_str(); }
  operator std::string_view() const { return text_; }
  const char* GetString() const { return text_.c_str(); }
  const std::string& Bytes() const { return text_; }

  int GetLength() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  void Empty() { text_.clear(); }
  /// Zero outside the text.
  char GetAt(int index) const { return index >= 0 && index < GetLength() ? text_[static_cast<unsigned>(index)] : '\0'; }

  CString Left(int count) const { return Mid(0, count); }
  CString Right(int count) const;
  CString Mid(int first) const { return Mid(first, GetLength()); }
  CString Mid(int first, int count) const;

  /// The position of the match, -1 when there is none.
  int Find(char wanted, int from = 0) const;
  int Find(std::string_view wanted, int from = 0) const;
  int ReverseFind(char wanted) const;

  /// Return the number of replacements.
  int Replace(char from, char to) { return Replace(std::string_view(&from, 1), std::string_view(&to, 1)); }
  int Replace(std::string_view from, std::string_view to);
  CString& MakeUpper();
  CString& Trim();

  int CompareNoCase(std::string_view other) const;

  /// See `FormatText`. `%s` takes a `CString`, this one included.
  template <class... Arguments>
  void Format(std::string_view format, const Arguments&... arguments) {
    text_ = FormatText(format, {arguments...});
  }

  CString& operator+=(std::string_view more) {
    text_ += more;
    return *this;
  }
  CString& operator+=(char more) {
    text_ += more;
    return *this;
  }

  friend CString operator+(CString a, const CString& b) { return std::move(a += b); }
  friend CString operator+(CString a, const char* b) { return std::move(a += CString(b)); }
  friend CString operator+(const char* a, const CString& b) { return CString(a) + b; }
  friend CString operator+(CString a, char b) { return std::move(a += b); }

  // The pointer overloads keep the compiler from comparing addresses through the conversion above.
  friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
  friend bool operator==(const CString& a, const char* b) { return a.text_ == (b != nullptr ? b : ""); }
  friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.text_ <=> b.text_; }
  friend std::strong_ordering operator<=>(const CString& a, const char* b) { return a <=> CString(b); }
  // Unless they find these by name, the standard library's comparators order the addresses too.
  friend bool operator<(const CString& a, const CString& b) { return a.text_ < b.text_; }
  friend bool operator>(const CString& a, const CString& b) { return b < a; }

 private:
  std::string text_;
};

/// Writes the text as UTF-8, which is what a terminal expects.
DQV_API std::ostream& operator<<(std::ostream& stream, const CString& text);

template <class... Arguments>
CString Formatted(std::string_view format, const Arguments&... arguments) {
  return FormatText(format, {arguments...});
}

/// Source files are UTF-8, so every literal beyond ASCII is written `"上线"_ansi`.
inline CString operator""_ansi(const char* utf8, std::size_t size) { return Utf8ToAnsi(Utf8View({utf8, size})); }

using CStringArray = CArray<CString>;

}  // namespace dqv

template <>
struct std::hash<dqv::CString> {
  std::size_t operator()(const dqv::CString& text) const { return std::hash<std::string>()(text.Bytes()); }
};
