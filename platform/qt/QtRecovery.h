// The recovery copies on the file system, in $XDG_STATE_HOME/stickpose/ (~/.local/state/stickpose/
// when that is unset or not absolute), made only once there is something to keep. A window's copy
// is `window-PID-TIME.recovery` with `window-PID-TIME.lock` beside it, which the window holds
// locked (flock) while it runs: the kernel lets go of the lock however the process ends, so a copy
// whose lock can be taken is a dead window's. The time makes the name new for every run, as a
// process id comes back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Recovery.h"

/// POSIX calls only; needs no running QApplication.
class TQtRecovery : public TRecoveryStore {
 public:
  /// `folder` empty: the state folder as above.
  explicit TQtRecovery(std::string folder = {});
  ~TQtRecovery() override;
  TQtRecovery(const TQtRecovery&) = delete;
  TQtRecovery& operator=(const TQtRecovery&) = delete;

  std::string Write(std::string_view bytes) override;
  void Remove() override;
  std::optional<TLeftCopy> TakeLeft() override;
  void RemoveLeft(const TLeftCopy& copy) override;

  /// The folder the copies are kept in.
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  std::string name_;       // this window's, without the extension
  int lock_ = -1;          // this window's lock, held while it has a copy
  int taken_ = -1;         // the lock of the copy TakeLeft gave
  std::string taken_name_;
};
