// The recovery copy of unsaved work: the one file the program writes without being asked, in the
// user's state folder, so that a crash, a kill or the end of the session loses at most the last
// moments of work. Each running window keeps at most one copy, and holds it as its own while it
// runs, so that a copy left by a window that ended unsaved is told from a live window's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// A copy left by a window that is no longer running.
struct TLeftCopy {
  std::string Name;   ///< which copy, for RemoveLeft
  std::string Bytes;  ///< what it holds
};

/// Where the copies are kept: platform/qt in $XDG_STATE_HOME/stickpose/ (by default
/// ~/.local/state/stickpose/), platform/null in memory.
class TRecoveryStore {
 public:
  virtual ~TRecoveryStore() = default;

  /// Replaces this window's copy with `bytes` atomically: the old copy or the new one, never a
  /// part. Returns "" when done, else why not.
  virtual std::string Write(std::string_view bytes) = 0;
  /// Removes this window's copy, if it has one.
  virtual void Remove() = 0;
  /// The newest copy left by a window no longer running, taken by this one so that no other
  /// window offers it meanwhile; none when there is none.
  virtual std::optional<TLeftCopy> TakeLeft() = 0;
  /// Removes a copy that TakeLeft gave.
  virtual void RemoveLeft(const TLeftCopy& copy) = 0;
};
