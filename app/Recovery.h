// The recovery copy of unsaved work (platform/Recovery.h keeps it): written a short time after the
// scene changed, from a timer and never on the way of a mouse move, and at once when the program is
// ended from outside (SIGTERM, SIGHUP, the session manager); removed once nothing is unsaved (a
// save, undoing back to what was saved) and when the window closes, the user having saved or
// discarded the changes. At start-up a copy left by a window that is no longer running is offered
// back. The copy is the pose text with the file the scene belonged to.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Files.h"
#include "WidgetSet.h"

class TSceneFile;
class TSceneWindow;
class TWindowHistory;

/// How often the copy follows the scene: it is written at most this long after a change, besides
/// the write itself.
inline constexpr std::chrono::milliseconds kRecoveryDelay{1000};

/// What a recovery copy holds.
struct TRecoveryContent {
  std::string Path;  ///< the file the scene belonged to; empty for none
  TFileIdentity Identity;  ///< that file as it was when last read or written
  bool Read = false;       ///< whether that was a read
  std::string Pose;        ///< the scene's pose text
};

/// The copy's bytes: a first line that names the format, the file's name (as bytes, by length),
/// its identity, then the pose text.
std::string RecoveryText(const TRecoveryContent& content);
/// What RecoveryText wrote, or none for anything else.
std::optional<TRecoveryContent> ReadRecoveryText(std::string_view text);

/// The window's recovery copy. Made by the editing layer, which calls Changed on every event that
/// may change the scene.
class TRecovery {
 public:
  /// All three must outlive this.
  TRecovery(TSceneWindow& form, TWindowHistory& history, TSceneFile& file);
  ~TRecovery();
  TRecovery(const TRecovery&) = delete;
  TRecovery& operator=(const TRecovery&) = delete;

  /// The window's scene is built: from now on changes are kept, and once the window is shown a
  /// copy left by an ended window is offered back.
  void Started();
  /// The scene may have changed: the copy follows within kRecoveryDelay.
  void Changed();
  /// Writes the copy now if the scene has unsaved changes, else removes it.
  void Keep();
  /// The window closes with nothing to keep: the copy goes, and no other is written.
  void Forget();

 private:
  void Tick();
  void Offer();

  TSceneWindow& form_;
  TWindowHistory& history_;
  TSceneFile& file_;
  // Made once and ticking all along, so that marking a change allocates nothing (a press must
  // not); a tick with nothing marked does nothing.
  std::unique_ptr<TTimer> timer_;
  TWidgetSet* widgets_ = nullptr;
  bool changed_ = false;
  bool started_ = false;
  bool forgotten_ = false;
  bool was_held_ = false;
  std::string written_;  // the copy this window wrote last; empty when it has none
};
