/*
 * Writes, protects and reads small files on POSIX, throwing runtime_error on failure. A new secret
 * is written through a temporary file and a rename, then read back from disk, so the caller gets
 * what later starts will read.
 */
#include "realm/server/SecretFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace realm {

namespace fs = std::filesystem;

void WriteFileAtomically(const fs::path& path, const std::string& content, fs::perms perms) {
  // The temporary file lies beside the target because rename replaces a file in one step only
  // within one file system. Readers see the old content or the new, not a part.
  fs::path temp = path;
  temp += ".tmp";
  int fd =
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(perms));
  if (fd < 0) {
    throw std::runtime_error("cannot write " + temp.string() + ": " + std::strerror(errno));
  }
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    // A signal may interrupt write before any byte is written; that is retried, while a short
    // write continues from done.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // close and unlink may change errno, so the cause is saved for the message.
  int savedErrno = errno;
  ::close(fd);
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    if (ok) savedErrno = errno;
    ::unlink(temp.c_str());
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(savedErrno));
  }
  // open applies the umask and leaves an existing temporary file's mode alone. Under umask 077 a
  // requested 0644 starts as 0600 and is corrected here.
  fs::permissions(path, perms);
}

void CreatePrivateFolders(const fs::path& dir) {
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  // The list runs from the deepest folder upwards, so it is walked backwards to create parents
  // first. EEXIST is accepted, as another process may have made the folder meanwhile.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
      throw std::runtime_error("cannot create the folder " + it->string() + ": " +
                               std::strerror(errno));
  }
}

void KeepPrivate(const fs::path& file) {
  // Without O_TRUNC existing content stays, and O_NOFOLLOW refuses a symbolic link as the file
  // itself. The mode given here applies only to a new file, hence the fchmod.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 || ::fchmod(fd, 0600) != 0) {
    const int saved = errno;
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot keep " + file.string() + " private: " + std::strerror(saved));
  }
  ::close(fd);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ReadOrCreateSecretFile(const fs::path& path, const std::function<std::string()>& make) {
  if (!fs::exists(path)) WriteFileAtomically(path, make());
  return ReadFile(path);
}

}  // namespace realm
