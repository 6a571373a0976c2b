#include "dqv/core/fchangecode.h"

#include <cstring>

#include "dqv/platform/base/codepage.h"

namespace dqv {
namespace {

int ConvertInto(char* buffer, const char* text, std::string (*convert)(std::string_view)) {
  if (buffer == nullptr || text == nullptr) return 0;
  const std::string converted = convert(text);
  std::memcpy(buffer, converted.c_str(), converted.size() + 1);
  return 1;
}

}  // namespace

int CFChangeCode::UTF8_TO_ANSI(const char* utf8Text, char* ansiBuffer) {
  return ConvertInto(ansiBuffer, utf8Text, Utf8ToAnsi);
}

int CFChangeCode::ANSI_TO_UTF8(const char* ansiText, char* utf8Buffer) {
  return ConvertInto(utf8Buffer, ansiText, AnsiToUtf8);
}

}  // namespace dqv
