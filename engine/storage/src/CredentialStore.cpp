/*
 * Keeps secrets in a map in memory and mirrors the whole map to one encrypted file. Opening loads
 * or creates the key, then unseals and parses the data file; every change afterwards serializes,
 * seals and rewrites all entries. One process-wide Store does the work behind a mutex, and its
 * persistent_ flag decides whether changes reach the disk or stay in memory. Buffers that held the
 * serialized secrets or the key's file bytes are cleansed before they are freed.
 */
#include "engine/storage/CredentialStore.h"
#include "engine/storage/PrivateFiles.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/log/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using Key = std::array<unsigned char, 32>;

constexpr unsigned char kMagic[4] = {'V', 'C', 'S', '1'};
constexpr std::size_t kNonce = 12;
constexpr std::size_t kTag = 16;

std::string Errno() {
  return std::strerror(errno);
}

// Owns a file descriptor.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  // A copy would close the same descriptor twice, perhaps after the number had been reused for
  // another file.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A write may take only part of the data, so the loop goes on from where it stopped; a signal that
// interrupts it is no failure.
bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, Bytes& out) {
  unsigned char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.insert(out.end(), buf, buf + n);
  }
}

// Makes a new or renamed directory entry survive a power loss, which syncing the file alone does
// not promise. Best effort: a failure is ignored.
void SyncFolder(const fs::path& dir) {
  Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.fd >= 0) ::fsync(d.fd);
}

// Checks that an opened file is a regular file of ours and narrows its mode to 0600.
bool CheckOwnFile(int fd, const fs::path& path, std::string& why) {
  // The open descriptor is examined, not the path, so the answer holds for the very file that is
  // read afterwards.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = Errno();
    return false;
  }
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    why = "it is not a regular file owned by this user";
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    log::Warning("{} was readable by other users; its access is narrowed to the owner.",
                 path.string());
    ::fchmod(fd, 0600);
  }
  return true;
}

// Reads the key, or creates it when the file is missing. The second attempt serves one case:
// another process creates the file between the failed read and the exclusive create.
bool LoadOrCreateKey(const fs::path& dir, Key& key, std::string& why) {
  const fs::path path = dir / "credentials.key";
  for (int attempt = 0; attempt < 2; ++attempt) {
    Fd in(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.fd >= 0) {
      Bytes bytes;
      if (!CheckOwnFile(in.fd, path, why)) return false;
      if (!ReadAll(in.fd, bytes)) {
        why = Errno();
        return false;
      }
      // A file of the wrong length is refused rather than replaced, since a new key would make the
      // existing data file unreadable.
      if (bytes.size() != key.size()) {
        why = path.string() + " does not hold a key";
        return false;
      }
      std::copy(bytes.begin(), bytes.end(), key.begin());
      OPENSSL_cleanse(bytes.data(), bytes.size());
      return true;
    }
    // Only a missing file leads to creation. Other errors, such as a symbolic link refused by
    // O_NOFOLLOW, end here.
    if (errno != ENOENT) {
      why = path.string() + ": " + Errno();
      return false;
    }
    Fd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) {
      if (errno == EEXIST) continue;  // made by another process meanwhile: read that one
      why = path.string() + ": " + Errno();
      return false;
    }
    // The key must be on disk before it seals anything. If a step fails the file is removed,
    // because a partial key would be refused by the length check at the next start.
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1 ||
        !WriteAll(out.fd, key.data(), key.size()) || ::fsync(out.fd) != 0) {
      why = "cannot write a new key to " + path.string();
      ::unlink(path.c_str());
      return false;
    }
    SyncFolder(dir);
    return true;
  }
  why = "cannot create " + path.string();
  return false;
}

using Entries = std::map<std::string, std::string, std::less<>>;

// Least significant byte first, whatever the machine: 300 becomes 2C 01 00 00.
void PutU32(Bytes& out, std::size_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Each key and value is written as a length and its bytes, so both may hold any byte. The entry
// "a" with value "xy" takes 4 + 1 + 4 + 2 = 11 bytes.
Bytes Serialize(const Entries& entries) {
  Bytes out;
  for (const auto& [k, v] : entries) {
    for (const std::string* s : {&k, &v}) {
      PutU32(out, s->size());
      out.insert(out.end(), s->begin(), s->end());
    }
  }
  return out;
}

// Accepts input only if it ends exactly after a value; empty input gives no entries. On false,
// entries may already hold some pairs, so the caller must discard them.
bool Deserialize(const Bytes& in, Entries& entries) {
  std::size_t pos = 0;
  auto take = [&](std::string& s) {
    // pos never passes in.size(), so the subtraction cannot wrap. Comparing what remains with n
    // also avoids the overflow that pos + n could have.
    if (in.size() - pos < 4) return false;
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::size_t>(in[pos + i]) << (8 * i);
    pos += 4;
    if (in.size() - pos < n) return false;
    s.assign(reinterpret_cast<const char*>(in.data() + pos), n);
    pos += n;
    return true;
  };
  while (pos < in.size()) {
    std::string k, v;
    if (!take(k) || !take(v)) return false;
    entries[std::move(k)] = std::move(v);
  }
  return true;
}

struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// magic | nonce | ciphertext | tag; the magic is authenticated too.
bool Seal(const Key& key, const Bytes& plain, Bytes& out) {
  CipherCtx c;
  unsigned char nonce[kNonce];
  if (c.ctx == nullptr || RAND_bytes(nonce, kNonce) != 1) return false;
  out.assign(std::begin(kMagic), std::end(kMagic));
  out.insert(out.end(), nonce, nonce + kNonce);
  const std::size_t head = out.size();
  // Sized in advance for body and tag, as GCM ciphertext is as long as its plaintext: 11 plain
  // bytes give 4 + 12 + 11 + 16 = 43.
  out.resize(head + plain.size() + kTag);
  int len = 0, fin = 0;
  // The update with a null output feeds the magic in as authenticated data without encrypting it;
  // Unseal must feed the same bytes. The tag can be fetched only after the final call.
  if (EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_EncryptUpdate(c.ctx, nullptr, &len, kMagic, sizeof kMagic) != 1 ||
      EVP_EncryptUpdate(c.ctx, out.data() + head, &len, plain.data(),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(c.ctx, out.data() + head + len, &fin) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTag, out.data() + head + plain.size()) !=
          1) {
    return false;
  }
  return true;
}

bool Unseal(const Key& key, const Bytes& sealed, Bytes& plain) {
  // The smallest valid file is 32 bytes, an empty store; this check also keeps the bodySize
  // subtraction from wrapping.
  if (sealed.size() < sizeof kMagic + kNonce + kTag ||
      std::memcmp(sealed.data(), kMagic, sizeof kMagic) != 0) {
    return false;
  }
  const unsigned char* nonce = sealed.data() + sizeof kMagic;
  const unsigned char* body = nonce + kNonce;
  const std::size_t bodySize = sealed.size() - sizeof kMagic - kNonce - kTag;
  Bytes tag(body + bodySize, body + bodySize + kTag);
  CipherCtx c;
  plain.resize(bodySize);
  int len = 0, fin = 0;
  // The expected tag must be set before the final call, which is where it is compared. Until that
  // succeeds the bytes in plain are unverified, so a failure wipes them.
  const bool ok =
      c.ctx != nullptr &&
      EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
      EVP_DecryptUpdate(c.ctx, nullptr, &len, kMagic, sizeof kMagic) == 1 &&
      EVP_DecryptUpdate(c.ctx, plain.data(), &len, body, static_cast<int>(bodySize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(c.ctx, plain.data() + len, &fin) == 1;
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    plain.clear();
  }
  return ok;
}

// Erasing a string frees its memory without clearing it, so values are overwritten first. Keys are
// not treated as secret.
void Wipe(Entries& entries) {
  for (auto& [k, v] : entries) OPENSSL_cleanse(v.data(), v.size());
  entries.clear();
}

class Store {
 public:
  ~Store() { Wipe(entries_); }

  bool Open(const fs::path& dir) {
    std::lock_guard lock(mutex_);
    // Entries held from before are dropped, not merged with the file. persistent_ stays false
    // until the key is usable, so a failure below leaves a working store in memory only.
    Wipe(entries_);
    persistent_ = false;
    OPENSSL_cleanse(key_.data(), key_.size());
    CreatePrivateFolders(dir);
    std::string why;
    if (!LoadOrCreateKey(dir, key_, why)) {
      log::Error(
          "The protected credential store cannot use its key ({}); secrets are kept for "
          "this session only.",
          why);
      return false;
    }
    // Load needs dir_ for its path, and must run after persistent_ is set because it clears the
    // flag when the file cannot be read.
    dir_ = dir;
    persistent_ = true;
    return Load();
  }

  void Close() {
    std::lock_guard lock(mutex_);
    Wipe(entries_);
    OPENSSL_cleanse(key_.data(), key_.size());
    persistent_ = false;
  }

  std::optional<std::string> Get(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
  }

  // Not registered with the log here: a caller may store a value that is not final yet (a
  // password being typed), whose pieces would mask every line holding them.
  bool Set(std::string_view key, std::string_view secret) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second == secret) return true;
    // Memory changes before the disk, so the value can be read back in this session even when the
    // write fails.
    entries_[std::string(key)] = std::string(secret);
    return Write();
  }

  bool Delete(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    // An absent key counts as deleted, and nothing is written.
    if (it == entries_.end()) return true;
    OPENSSL_cleanse(it->second.data(), it->second.size());
    entries_.erase(it);
    return Write();
  }

 private:
  fs::path DataPath() const { return dir_ / "credentials.dat"; }

  bool Load() {
    const fs::path path = DataPath();
    Fd in(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.fd < 0) {
      // No data file yet is a normal empty store; the first write creates it.
      if (errno == ENOENT) return true;
      log::Error(
          "The protected credential store {} cannot be read ({}); its entries are absent "
          "for this session.",
          path.string(), Errno());
      // Turning persistence off keeps later writes from replacing a file that could not be read.
      persistent_ = false;
      return false;
    }
    std::string why;
    Bytes sealed, plain;
    Entries entries;
    if (!CheckOwnFile(in.fd, path, why) || !ReadAll(in.fd, sealed)) {
      log::Error(
          "The protected credential store {} cannot be read ({}); its entries are absent "
          "for this session.",
          path.string(), why.empty() ? Errno() : why);
      persistent_ = false;
      return false;
    }
    // Unlike the read failures above, persistent_ stays true here, which lets the next write
    // replace the file. Entries are parsed into a local map, so a half-parsed file never reaches
    // entries_.
    if (!Unseal(key_, sealed, plain) || !Deserialize(plain, entries)) {
      OPENSSL_cleanse(plain.data(), plain.size());
      log::Error(
          "The protected credential store {} failed its integrity check (changed, damaged "
          "or sealed with another key); its entries are treated as absent and the next "
          "stored secret replaces it.",
          path.string());
      return false;
    }
    OPENSSL_cleanse(plain.data(), plain.size());
    for (const auto& [k, v] : entries) log::RegisterSecret(v);
    entries_ = std::move(entries);
    return true;
  }

  // Seals every entry into a temporary file and moves it over the data file, so that a crash
  // leaves either the old or the new file, never a mix.
  bool Write() {
    if (!persistent_) return true;
    Bytes plain = Serialize(entries_);
    Bytes sealed;
    const bool sealedOk = Seal(key_, plain, sealed);
    OPENSSL_cleanse(plain.data(), plain.size());
    const fs::path path = DataPath();
    const fs::path tmp = dir_ / "credentials.dat.tmp";
    if (!sealedOk) return WriteFailed(path, "encryption failed");
    {
      Fd out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (out.fd < 0) return WriteFailed(path, Errno());
      // The mode given to open applies only to a new file and is cut by the umask; fchmod also
      // covers a leftover temporary file. The sync must come before the rename, or a crash could
      // leave the new name on incomplete data.
      if (::fchmod(out.fd, 0600) != 0 || !WriteAll(out.fd, sealed.data(), sealed.size()) ||
          ::fsync(out.fd) != 0) {
        // Saved first, because unlink may change errno.
        const std::string why = Errno();
        ::unlink(tmp.c_str());
        return WriteFailed(path, why);
      }
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
      const std::string why = Errno();
      ::unlink(tmp.c_str());
      return WriteFailed(path, why);
    }
    SyncFolder(dir_);
    return true;
  }

  static bool WriteFailed(const fs::path& path, const std::string& why) {
    log::Error(
        "The protected credential store {} cannot be written ({}); the secret is kept for "
        "this session only.",
        path.string(), why);
    return false;
  }

  // Guards all the fields below. The public methods lock it and it is not recursive, so Load and
  // Write rely on the caller's lock and must not take it again.
  std::mutex mutex_;
  Entries entries_;
  Key key_{};
  fs::path dir_;
  // True from the moment Open has a usable key until Close or an unreadable data file. While
  // false, Write reports success without touching the disk.
  bool persistent_ = false;
};

Store& S() {
  // Built on first use, which C++ makes thread-safe, and destroyed at normal exit, when the
  // destructor wipes the entries.
  static Store store;
  return store;
}

}  // namespace

bool CredentialStore::Open(const std::filesystem::path& dataDir) {
  return S().Open(dataDir);
}
void CredentialStore::Close() {
  S().Close();
}
std::optional<std::string> CredentialStore::Get(std::string_view key) {
  return S().Get(key);
}
bool CredentialStore::Set(std::string_view key, std::string_view secret) {
  return S().Set(key, secret);
}
bool CredentialStore::Delete(std::string_view key) {
  return S().Delete(key);
}

}  // namespace engine
