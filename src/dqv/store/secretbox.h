#pragma once

#include <array>
#include <optional>

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// Seals the passwords of data.xml and Map2.xml under the key in `secret.key` of the configuration folder. The key is
/// made when the first password is sealed and is never replaced, unless the file was read whole and holds no key: that
/// one is kept as `secret.key.damaged` when the next password is sealed, and a new key takes its place. A key file that
/// cannot be read gives no key. Processes that make a key at once agree on one. A box reads the key once, so use one
/// box for one file.
class DQV_API SecretBox {
 public:
  SecretBox() = default;
  SecretBox(const SecretBox&) = delete;
  SecretBox& operator=(const SecretBox&) = delete;
  ~SecretBox();

  /// Nothing when no key can be had. An empty password stays empty, and a value that `Open` had to give back sealed
  /// stays as it is.
  std::optional<CString> Seal(const CString& password) const;

  /// The password. A value that is not sealed is one already. One that cannot be opened is traced and returned
  /// unchanged, so that saving it again loses nothing and the right key still opens it later.
  CString Open(const CString& stored) const;

 private:
  /// What the key file was found to hold when it was last read.
  enum class KeyFile { kHeld, kMissing, kDamaged, kUnreadable };

  KeyFile ReadKeyFile() const;
  bool ReadKey() const;
  bool ReadOrMakeKey() const;
  std::optional<CString> Unseal(std::string_view encoded) const;

  mutable std::array<unsigned char, 32> key_{};
  mutable std::optional<KeyFile> keyFile_;
  mutable std::optional<std::array<unsigned char, 24>> nonce_;
  mutable bool hasTraced_ = false;
};

}  // namespace dqv
