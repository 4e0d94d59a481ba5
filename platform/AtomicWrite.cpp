#include "AtomicWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "Files.h"
#include "PosixFiles.h"

namespace {

// A write's own file keeps its lock from creation to rename; between its creation and its lock
// lie a few instructions, which a leftover must be older than to be taken for one.
constexpr auto kLeftoverAge = std::chrono::seconds(5);
constexpr std::size_t kRandomLetters = 6;
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The folder part of a path, "." for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string_view NameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string Joined(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

// Where the name leads through symbolic links, as far as they go: a link to a file that does
// not exist yet leads to where the file will be made. A loop is left to the calls that follow.
std::string Resolved(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char link[PATH_MAX];
    const ssize_t n = readlink(target.c_str(), link, sizeof link);
    if (n <= 0 || static_cast<std::size_t>(n) == sizeof link) break;
    const std::string_view to(link, static_cast<std::size_t>(n));
    target = to.front() == '/' ? std::string(to) : Joined(FolderOf(target), to);
  }
  return target;
}

bool IsAsideName(std::string_view entry, std::string_view prefix) {
  if (entry.size() != prefix.size() + kRandomLetters || entry.substr(0, prefix.size()) != prefix) {
    return false;
  }
  return entry.substr(prefix.size()).find_first_not_of(kLetters) == std::string_view::npos;
}

// Removes what killed writes of the file left in `folder`. A running write holds a lock on its
// file until it has renamed it, so a file that can be locked is no longer anybody's.
void RemoveLeftovers(const std::string& folder, std::string_view prefix) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = dirfd(dir);
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!IsAsideName(name, prefix)) continue;
    const TDescriptor fd(
        openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid()) {
      continue;
    }
    const auto changed = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
    if (now - changed < kLeftoverAge) continue;
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Still the file that was looked at, not one a new write made under the same name since.
    struct stat named {};
    if (fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != st.st_dev || named.st_ino != st.st_ino) {
      continue;
    }
    unlinkat(dirFd, entry->d_name, 0);
  }
  closedir(dir);
}

std::string RandomLetters() {
  unsigned char random[kRandomLetters] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Without the kernel's randomness, the clock's; a name taken already is tried again anyway.
    auto t =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned char& r : random) {
      r = static_cast<unsigned char>(t);
      t = t * 6364136223846793005ULL + 1442695040888963407ULL;
      r ^= static_cast<unsigned char>(t >> 56);
    }
  }
  std::string letters;
  for (const unsigned char r : random) letters += kLetters[r % kLetters.size()];
  return letters;
}

// Writes all of `bytes`, whatever short writes the system makes.
int WriteAll(int fd, std::string_view bytes) {
  bool stalled = false;
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write of nothing says nothing of why; the next one fails with the reason, and one that
    // writes nothing again is a device that will not take more.
    if (n == 0) {
      if (stalled) return EIO;
      stalled = true;
      continue;
    }
    stalled = false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The file put aside, as the producer of a streamed write sees it.
class TAsideSink : public TFileSink {
 public:
  explicit TAsideSink(int fd) : fd_(fd) {}
  bool Append(std::string_view bytes) override {
    if (error_ == 0) error_ = WriteAll(fd_, bytes);
    if (error_ == 0) written_ += bytes.size();
    return error_ == 0;
  }
  bool Overwrite(std::uint64_t offset, std::string_view bytes) override {
    if (error_ == 0 && (offset > written_ || bytes.size() > written_ - offset)) error_ = EINVAL;
    if (error_ == 0 && lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) error_ = errno;
    if (error_ == 0) error_ = WriteAll(fd_, bytes);
    if (error_ == 0 && lseek(fd_, 0, SEEK_END) < 0) error_ = errno;
    return error_ == 0;
  }
  int Error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace

std::string AsidePrefix(std::string_view name) {
  const std::size_t room = NAME_MAX - 1 - kAsideTag.size() - kRandomLetters;
  std::string prefix = ".";
  prefix += name.substr(0, room);
  prefix += kAsideTag;
  return prefix;
}

std::string AtomicWrite(const std::string& path, std::string_view bytes) {
  return AtomicWriteStreamed(path, [&](TFileSink& sink) {
    sink.Append(bytes);
    return std::string();
  });
}

std::string AtomicWriteStreamed(const std::string& path,
                                const std::function<std::string(TFileSink&)>& produce) {
  const std::string target = Resolved(path);
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return SystemError(errno);
  if (exists) {
    // Renaming over a device or a FIFO would put a plain file in its place.
    if (std::string refusal = WriteRefusal(KindOf(old)); !refusal.empty()) return refusal;
    // The folder may let a file be replaced that the user may not write.
    if (access(target.c_str(), W_OK) != 0) return SystemError(errno);
  }
  const std::string folder = FolderOf(target);
  const std::string prefix = AsidePrefix(NameOf(target));
  RemoveLeftovers(folder, prefix);

  std::string aside;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    aside = Joined(folder, prefix + RandomLetters());
    fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
              exists ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return SystemError(errno);
  }
  if (fd < 0) return SystemError(EEXIST);
  const TDescriptor file(fd);
  // Held until the rename, so that a write of the same file elsewhere leaves this one alone.
  flock(file.Get(), LOCK_EX);
  const auto fail = [&](int error) {
    unlink(aside.c_str());
    return SystemError(error);
  };
  if (exists) {
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
      // Only root may give a file away; anyone keeps it in a group of their own.
      if (fchown(file.Get(), old.st_uid, old.st_gid) != 0) {
        (void)!fchown(file.Get(), static_cast<uid_t>(-1), old.st_gid);
      }
    }
    // A file system without permissions keeps its own; the content matters more.
    (void)!fchmod(file.Get(), old.st_mode & 07777);
  }
  TAsideSink sink(file.Get());
  // What the producer throws ends the write too, and leaves nothing aside.
  std::string stopped;
  try {
    stopped = produce(sink);
  } catch (...) {
    unlink(aside.c_str());
    throw;
  }
  if (sink.Error() != 0) return fail(sink.Error());
  if (!stopped.empty()) {
    unlink(aside.c_str());
    return stopped;
  }
  if (fsync(file.Get()) != 0) return fail(errno);
  if (rename(aside.c_str(), target.c_str()) != 0) return fail(errno);
  // The rename itself reaches the disk with the folder. The file is replaced already; a folder
  // that cannot be flushed (some file systems refuse) changes nothing about that.
  const TDescriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) fsync(dir.Get());
  return {};
}
