/*
 * Keeps one window's bytes on disk and lets a later window pick up what a dead one left. Write
 * takes the window's lock on its first call and then replaces the copy as a whole; Remove deletes
 * the files and drops the lock, so a later Write starts afresh. TakeLeft gives the newest copy
 * whose lock it can get and holds that lock, which RemoveLeft needs before it deletes anything.
 * Both descriptors are -1 while no lock is held.
 */
#include "QtRecovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr std::string_view kCopy = ".recovery";
constexpr std::string_view kLock = ".lock";
constexpr std::string_view kAside = ".recovery.new";

// A relative XDG_STATE_HOME is ignored; with HOME unset too, the path starts at the root.
std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/stickpose";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/state/stickpose";
}

// Makes the folder and those above it that are missing, private to the user.
bool MakeFolders(const std::string& path) {
  for (std::size_t slash = 1; slash != std::string::npos;) {
    // For /a/b this makes /a, then /a/b: once no slash is left, npos makes substr give the whole
    // path.
    slash = path.find('/', slash + 1);
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part of the bytes, so the rest goes round again.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

TQtRecovery::TQtRecovery(std::string folder)
    : folder_(folder.empty() ? StateFolder() : std::move(folder)) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Adding 1000000000 and dropping the leading 1 keeps the zeros: 42 ns becomes 000000042.
  name_ = "window-" + std::to_string(getpid()) + "-" + std::to_string(now.tv_sec) +
          std::to_string(1000000000 + now.tv_nsec).substr(1);
}

// Closes the locks but deletes no file, so a copy not removed before stays for another window to
// take.
TQtRecovery::~TQtRecovery() {
  if (lock_ >= 0) close(lock_);
  if (taken_ >= 0) close(taken_);
}

// Returns an empty string on success, else the system's error text. The bytes go to a side file
// that is renamed over the copy, so a failed write leaves the previous copy whole.
std::string TQtRecovery::Write(std::string_view bytes) {
  const std::string base = folder_ + "/" + name_;
  if (lock_ < 0) {
    if (!MakeFolders(folder_)) return std::strerror(errno);
    // Locked before the copy exists, so that no other window ever sees it unlocked.
    lock_ = open((base + std::string(kLock)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ < 0) return std::strerror(errno);
    if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(lock_);
      lock_ = -1;
      return std::strerror(error);
    }
  }
  const std::string aside = base + std::string(kAside);
  const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  // Synced before the rename, so the copy's name doesn't come to stand for data not yet on disk.
  const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
  // Saved here because close may change errno.
  const int error = errno;
  close(fd);
  if (!written || rename(aside.c_str(), (base + std::string(kCopy)).c_str()) != 0) {
    const int why = written ? errno : error;
    unlink(aside.c_str());
    return std::strerror(why);
  }
  return {};
}

void TQtRecovery::Remove() {
  if (lock_ < 0) return;
  const std::string base = folder_ + "/" + name_;
  // The copy before the lock: a copy is never seen without its lock while this window runs.
  unlink((base + std::string(kCopy)).c_str());
  unlink((base + std::string(kAside)).c_str());
  unlink((base + std::string(kLock)).c_str());
  close(lock_);
  lock_ = -1;
}

std::optional<TLeftCopy> TQtRecovery::TakeLeft() {
  DIR* dir = opendir(folder_.c_str());
  if (dir == nullptr) return std::nullopt;
  std::string newest;
  int newest_lock = -1;
  std::int64_t newest_time = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view file = entry->d_name;
    if (!EndsWith(file, kCopy) || file.rfind("window-", 0) != 0) continue;
    const std::string name(file.substr(0, file.size() - kCopy.size()));
    if (name == name_ || name == taken_name_) continue;
    struct stat st {};
    // Another window may have removed its copy since readdir listed it.
    if (stat((folder_ + "/" + std::string(file)).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    // A lock that can be taken is a dead window's; one that is gone too (it ended between
    // removing its copy and its lock, or the lock was never made).
    const int lock =
        open((folder_ + "/" + name + std::string(kLock)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) continue;
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
      close(lock);
      continue;
    }
    // In nanoseconds, so copies written within the same second still have an order.
    const std::int64_t time = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    if (newest_lock >= 0 && time <= newest_time) {
      // Closing gives up the lock, leaving the older copy for another window.
      close(lock);
      continue;
    }
    if (newest_lock >= 0) close(newest_lock);
    newest = name;
    newest_lock = lock;
    newest_time = time;
  }
  closedir(dir);
  if (newest_lock < 0) return std::nullopt;
  const int fd = open((folder_ + "/" + newest + std::string(kCopy)).c_str(),
                      O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    close(newest_lock);
    return std::nullopt;
  }
  TLeftCopy copy;
  copy.Name = newest;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    copy.Bytes.append(buffer, static_cast<std::size_t>(n));
    // No copy of the program's is this long: a pose text is at most 1 MiB.
    if (copy.Bytes.size() > (std::size_t{4} << 20)) break;
  }
  close(fd);
  // The lock of an earlier take is let go only once the new copy is read; that earlier copy's
  // files stay.
  if (taken_ >= 0) close(taken_);
  taken_ = newest_lock;
  taken_name_ = newest;
  return copy;
}

void TQtRecovery::RemoveLeft(const TLeftCopy& copy) {
  // Only the copy taken last is deleted, as its lock is the one held; a second call does nothing.
  if (copy.Name != taken_name_ || taken_ < 0) return;
  const std::string base = folder_ + "/" + copy.Name;
  unlink((base + std::string(kCopy)).c_str());
  unlink((base + std::string(kAside)).c_str());
  unlink((base + std::string(kLock)).c_str());
  close(taken_);
  taken_ = -1;
  taken_name_.clear();
}
