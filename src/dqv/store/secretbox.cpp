#include "dqv/store/secretbox.h"

#include <sodium.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "dqv/core/dataenvironment.h"
#include "dqv/core/fsystemapi.h"
#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/base64.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {
namespace {

constexpr std::string_view kMark = "sealed1:";
constexpr std::size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

/// The values that would not open. Only these are saved unchanged; a password that merely looks like one is sealed.
class UnopenedValues {
 public:
  void Add(const CString& value) {
    const MutexLock lock(mutex_);
    if (!values_) values_ = std::make_unique<std::unordered_set<CString>>();
    values_->insert(value);
  }
  bool Contains(const CString& value) {
    const MutexLock lock(mutex_);
    return values_ && values_->contains(value);
  }

 private:
  Mutex mutex_;
  std::unique_ptr<std::unordered_set<CString>> values_ GUARDED_BY(mutex_);
};

// Exists from the load on, so that it outlives a client's static object that saves in its destructor.
constinit UnopenedValues unopenedValues;

CString KeyPath() { return CDataEnvironment::GetData()->GetPathConfigMain() + "secret.key"; }

bool IsSealed(std::string_view value) { return value.starts_with(kMark); }

const unsigned char* BytesOf(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* BufferOf(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

}  // namespace

SecretBox::~SecretBox() { sodium_memzero(key_.data(), key_.size()); }

bool SecretBox::ReadKey() const {
  static_assert(sizeof key_ == crypto_secretbox_KEYBYTES && sizeof *nonce_ == crypto_secretbox_NONCEBYTES);
  if (!hasKey_) {
    std::string key = ReadWholeFile(KeyPath()).value_or("");
    hasKey_ = key.size() == key_.size() && sodium_init() >= 0;
    if (*hasKey_) std::ranges::copy(key, key_.begin());
    sodium_memzero(key.data(), key.size());
  }
  return *hasKey_;
}

bool SecretBox::ReadOrMakeKey() const {
  if (ReadKey()) return true;
  if (sodium_init() < 0) return false;
  // A key that exists but is no key is set aside as secret.key.damaged by the save, which then replaces it; what it
  // sealed stays as it is, so putting it back restores that.
  const bool isDamaged = CFSystemApi::FindFile(KeyPath());
  if (isDamaged) NoteLoadResult(KeyPath(), false);
  crypto_secretbox_keygen(key_.data());
  SaveFile(KeyPath(), {reinterpret_cast<char*>(key_.data()), key_.size()}, {.mode = 0600, .mayReplace = isDamaged});
  // Only a key that is on disk may be used, and another process may have been quicker with its own.
  hasKey_.reset();
  return ReadKey();
}

std::optional<CString> SecretBox::Seal(const CString& password) const {
  if (password.IsEmpty() || (IsSealed(password) && unopenedValues.Contains(password))) return password;
  if (!ReadOrMakeKey()) return std::nullopt;

  // Counting on from one random nonce is as safe as drawing each, and spares a system call for every password.
  if (!nonce_) randombytes_buf(nonce_.emplace().data(), sizeof *nonce_);
  sodium_increment(nonce_->data(), nonce_->size());

  std::string box(kOverhead + password.Bytes().size(), '\0');
  unsigned char* afterNonce = std::ranges::copy(*nonce_, BufferOf(box)).out;
  crypto_secretbox_easy(afterNonce, BytesOf(password), password.Bytes().size(), nonce_->data(), key_.data());
  return std::string(kMark) + ToBase64(box);
}

std::optional<CString> SecretBox::Unseal(std::string_view encoded) const {
  const std::optional<std::string> box = FromBase64(encoded);
  if (!box || box->size() < kOverhead || !ReadKey()) return std::nullopt;
  const std::string_view sealed = std::string_view(*box).substr(crypto_secretbox_NONCEBYTES);
  std::string password(box->size() - kOverhead, '\0');
  if (crypto_secretbox_open_easy(BufferOf(password), BytesOf(sealed), sealed.size(), BytesOf(*box), key_.data()) != 0) {
    return std::nullopt;
  }
  return password;
}

CString SecretBox::Open(const CString& stored) const {
  if (!IsSealed(stored)) return stored;
  if (std::optional<CString> password = Unseal(std::string_view(stored).substr(kMark.size())))
    return std::move(*password);

  unopenedValues.Add(stored);
  if (!std::exchange(hasTraced_, true)) {
    CFSystemApi::Trace("\nQv_DQvPublicData: a password does not open with %s and is kept sealed ", KeyPath());
  }
  return stored;
}

}  // namespace dqv
