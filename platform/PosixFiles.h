// What the POSIX file code of the platform shares: a descriptor closed when it goes, what a name
// leads to as the program sees it, and the system's words for an error.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Files.h"

/// Closes the descriptor when it goes.
class TDescriptor {
 public:
  explicit TDescriptor(int fd) : fd_(fd) {}
  ~TDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

/// What a file's status says it is.
inline TFileKind KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return TFileKind::kRegular;
  if (S_ISDIR(st.st_mode)) return TFileKind::kFolder;
  if (S_ISFIFO(st.st_mode)) return TFileKind::kFifo;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return TFileKind::kDevice;
  return TFileKind::kOther;
}

/// The system's words for `error` (an errno).
inline std::string SystemError(int error) { return std::strerror(error); }
