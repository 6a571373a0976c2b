#pragma once

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// Scrambles text with a repeating key and adds check bytes. It hides a text from a glance and is no protection against
/// anyone who tries; it exists because clients have stored such forms.
class DQV_API CFEncryption {
 public:
  /// The form may hold any byte. 0, with `form` unchanged, for an empty key.
  static int EncryptData(const CString& text, const CString& key, CString& form);
  /// Appends to `text`. 0, with `text` unchanged, for a damaged form, an impossible salt or an empty key.
  static int DecryptData(const CString& form, const CString& key, CString& text);

  /// Two lower-case hexadecimal digits for each byte.
  static CString CryptdataToNumdata(const CString& bytes);
  /// The inverse; empty when anything in the text is not such a pair.
  static CString NumdataToCryptdata(const CString& digits);
};

}  // namespace dqv
