#include "dqv/core/fstring.h"

#include <cerrno>

#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/random.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/path.h"

namespace dqv {

int CFString::GetStringSession(const CString& text, CStringArray& pieces, char separator) {
  std::vector<std::string_view> cut = Split(text, separator);
  if (cut.back().empty()) cut.pop_back();
  CStringArray result;  // The text may be one of the pieces.
  for (const std::string_view piece : cut) result.Add(piece);
  pieces = std::move(result);
  return 1;
}

void CFString::Fenge(const CString& text, CStringArray* pieces) {
  if (pieces == nullptr) return;
  CStringArray result;
  for (const std::string_view piece : Split(text, ',')) {
    if (!piece.empty()) result.Add(piece);
  }
  *pieces = std::move(result);
}

void CFString::Fenge(const CString& text, std::vector<int>* numbers) {
  if (numbers == nullptr) return;
  CStringArray pieces;
  Fenge(text, &pieces);
  numbers->clear();
  for (const CString& piece : pieces) numbers->push_back(ToInt(piece));
}

CString CFString::CreateGuid(int length) { return RandomText(length > 0 ? static_cast<std::size_t>(length) : 0); }

void CFString::ReadFile(const CString& path, CString& text) {
  if (PathExists(path)) text = CFile(path).ReadToEnd();
}

void CFString::WriteFile(const CString& path, const CString& text) {
  if (!SaveFile(path, text)) throw CFileException(errno, path);
}

}  // namespace dqv
