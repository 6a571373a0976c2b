#include "dqv/store/secretbox.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unordered_set>

#include "dqv/core/dataenvironment.h"
#include "dqv/core/fsystemapi.h"
#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/base64.h"
#include "dqv/platform/base/internal/filecalls.h"
#include "dqv/platform/base/internal/fork.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/mutex.h"
#include "dqv/platform/base/path.h"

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

SecretBox::KeyFile SecretBox::ReadKeyFile() const {
  static_assert(sizeof key_ == crypto_secretbox_KEYBYTES && sizeof *nonce_ == crypto_secretbox_NONCEBYTES);
  std::optional<std::string> key = ReadWholeFile(KeyPath());
  if (!key) return errno == ENOENT ? KeyFile::kMissing : KeyFile::kUnreadable;
  const bool isKey = key->size() == key_.size();
  if (isKey) std::ranges::copy(*key, key_.begin());
  sodium_memzero(key->data(), key->size());
  return isKey ? KeyFile::kHeld : KeyFile::kDamaged;
}

bool SecretBox::ReadKey() const {
  if (!keyFile_) keyFile_ = sodium_init() >= 0 ? ReadKeyFile() : KeyFile::kUnreadable;
  return *keyFile_ == KeyFile::kHeld;
}

bool SecretBox::ReadOrMakeKey() const {
  if (ReadKey()) return true;
  if (*keyFile_ == KeyFile::kUnreadable) return false;

  // Whoever makes a key first, the others must use it: a key that replaced it would not open what it sealed. So the key
  // is made under a lock on its folder, after another look.
  static Mutex mutex;  // For the threads of this process, which a lock on a file does not keep apart.
  static const RenewedInForkChild renewal(mutex);  // Held while a key is made.
  const MutexLock lock(mutex);
  const FileCalls& calls = TheFileCalls();
  const Descriptor folder(calls.open(ToNativePath(FolderOf(KeyPath())).c_str(), O_RDONLY | O_DIRECTORY, 0));
  bool isLocked = folder.IsOpen();
  while (isLocked && calls.flock(folder.Get(), LOCK_EX) != 0) isLocked = errno == EINTR;

  keyFile_ = ReadKeyFile();
  // Without the lock only a missing key is made: a save that may not replace cannot take the place of another's key.
  const bool isDamaged = *keyFile_ == KeyFile::kDamaged && isLocked;
  if (*keyFile_ == KeyFile::kMissing || isDamaged) {
    // What the damaged key sealed stays as it is, so putting it back restores that.
    if (isDamaged) NoteLoadResult(KeyPath(), false);
    crypto_secretbox_keygen(key_.data());
    // A key that another process made meanwhile is read below instead.
    if (!SaveFile(KeyPath(), {reinterpret_cast<char*>(key_.data()), key_.size()},
                  {.mode = 0600, .mayReplace = isDamaged}) &&
        errno != EEXIST) {
      TraceFailedSave(KeyPath(), false);
    }
    // Only a key that is on disk may be used.
    keyFile_ = ReadKeyFile();
  }
  const int error = errno;
  if (isLocked) calls.flock(folder.Get(), LOCK_UN);  // Closing would not do if another thread has forked meanwhile.
  errno = error;
  return *keyFile_ == KeyFile::kHeld;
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
