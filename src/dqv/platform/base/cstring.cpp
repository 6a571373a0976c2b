#include "dqv/platform/base/cstring.h"

#include <algorithm>
#include <ostream>

#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

std::size_t Clamped(int position, const std::string& text) {
  return std::min(static_cast<std::size_t>(std::max(position, 0)), text.size());
}

int ToPosition(std::size_t found) { return found == std::string_view::npos ? -1 : static_cast<int>(found); }

}  // namespace

CString CString::Right(int count) const { return text_.substr(text_.size() - Clamped(count, text_)); }

CString CString::Mid(int first, int count) const { return text_.substr(Clamped(first, text_), Clamped(count, text_)); }

int CString::Find(char wanted, int from) const { return ToPosition(FindChar(text_, wanted, Clamped(from, text_))); }

int CString::Find(std::string_view wanted, int from) const {
  return ToPosition(FindText(text_, wanted, Clamped(from, text_)));
}

int CString::ReverseFind(char wanted) const { return ToPosition(FindLastOf(text_, {&wanted, 1})); }

int CString::Replace(std::string_view from, std::string_view to) {
  if (from.empty()) return 0;
  std::string result;
  std::size_t copied = 0;
  int count = 0;
  for (std::size_t at = FindText(text_, from); at != std::string_view::npos; at = FindText(text_, from, copied)) {
    result.append(text_, copied, at - copied).append(to);
    copied = at + from.size();
    ++count;
  }
  if (count > 0) text_ = std::move(result.append(text_, copied));
  return count;
}

CString& CString::MakeUpper() { return *this = ToUpper(text_); }

CString& CString::Trim() { return *this = Trimmed(text_); }

int CString::CompareNoCase(std::string_view other) const { return ToLower(text_).compare(ToLower(other)); }

std::ostream& operator<<(std::ostream& stream, const CString& text) { return stream << AnsiToUtf8(text); }

}  // namespace dqv
