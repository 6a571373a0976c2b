#include "dqv/core/fencryption.h"

#include "dqv/platform/base/datetime.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

constexpr int kLargestSalt = 9999;
constexpr std::size_t kSaltSize = 4;

char Xor(char a, char b) { return static_cast<char>(a ^ b); }

std::string WithKey(std::string_view bytes, std::string_view key, std::size_t keyPosition) {
  std::string mixed(bytes);
  for (char& byte : mixed) byte = Xor(byte, key[keyPosition++ % key.size()]);
  return mixed;
}

}  // namespace

int CFEncryption::EncryptData(const CString& text, const CString& key, CString& form) {
  if (key.IsEmpty()) return 0;
  const DWORD salt = static_cast<DWORD>(text.GetLength()) * GetTickCount() % kLargestSalt + 1;
  const std::string layout = WithKey(Formatted("%4d", salt), key, 0) + WithKey(text, key, salt);
  form.Empty();
  for (std::size_t at = 0; at < layout.size(); at += 2) {
    form += std::string_view(layout).substr(at, 2);
    if (at + 1 < layout.size()) form += Xor(layout[at], layout[at + 1]);
  }
  return 1;
}

int CFEncryption::DecryptData(const CString& form, const CString& key, CString& text) {
  std::string layout;
  for (std::size_t at = 0; at < form.Bytes().size(); at += 3) {
    const std::string_view group = std::string_view(form).substr(at, 3);
    if (group.size() == 2 || (group.size() == 3 && group[2] != Xor(group[0], group[1]))) return 0;
    layout += group.substr(0, 2);
  }
  if (key.IsEmpty() || layout.size() < kSaltSize) return 0;

  const int salt = ToInt(WithKey(layout.substr(0, kSaltSize), key, 0));
  if (salt < 1 || salt > kLargestSalt) return 0;
  text += WithKey(layout.substr(kSaltSize), key, static_cast<std::size_t>(salt));
  return 1;
}

CString CFEncryption::CryptdataToNumdata(const CString& bytes) {
  CString digits;
  for (const char byte : bytes.Bytes()) digits += Formatted("%02x", static_cast<BYTE>(byte));
  return digits;
}

CString CFEncryption::NumdataToCryptdata(const CString& digits) {
  CString bytes;
  for (std::string_view rest = digits; !rest.empty(); rest.remove_prefix(2)) {
    const std::optional<char> byte = HexByte(rest);
    if (!byte) return {};
    bytes += *byte;
  }
  return bytes;
}

}  // namespace dqv
