#include "dqv/core/fchangecode.h"

#include <cstring>

#include "dqv/platform/base/cstring.h"

namespace dqv {
namespace {

int CopyInto(char* buffer, std::string_view text) {
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return 1;
}

}  // namespace

int CFChangeCode::UTF8_TO_ANSI(const char* utf8Text, char* ansiBuffer) {
  if (ansiBuffer == nullptr || utf8Text == nullptr) return 0;
  return CopyInto(ansiBuffer, Utf8ToAnsi(Utf8View(utf8Text)));
}

int CFChangeCode::ANSI_TO_UTF8(const char* ansiText, char* utf8Buffer) {
  if (utf8Buffer == nullptr || ansiText == nullptr) return 0;
  return CopyInto(utf8Buffer, AnsiToUtf8(ansiText).view());
}

}  // namespace dqv
