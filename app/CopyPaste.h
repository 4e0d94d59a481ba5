// Copy and paste: the scene leaves the program as a picture (PNG and SVG) and the pose as text, and
// a pose comes back from text. A paste may wait for another program; a drop that comes meanwhile
// is held here and taken once the paste is done, so the two never interleave.
#pragma once

#include <optional>

#include "Clipboard.h"
#include "Forms.h"
#include "PoseText.h"

class TSceneFile;
class TSceneWindow;
class TWindowHistory;

/// Puts what the surface shows now on the clipboard as one entry: the bitmap as PNG, the scene as
/// SVG, and the pose as text, under its own type and as plain text.
void CopyScene(TSceneWindow& form, TClipboard& clipboard);

/// The scene on the clipboard, from its own type if offered, else from plain text; or why there
/// is none. A text longer than a pose may be is refused without being read whole, and a program
/// holding the clipboard that does not answer is waited for a bounded time (kClipboardWait).
TPoseRead PastedPose(TClipboard& clipboard);

/// The window's Copy and Paste, and its drops.
class TCopyPaste {
 public:
  /// All three must outlive this.
  TCopyPaste(TSceneWindow& form, TWindowHistory& history, TSceneFile& file)
      : form_(form), history_(history), file_(file) {}
  TCopyPaste(const TCopyPaste&) = delete;
  TCopyPaste& operator=(const TCopyPaste&) = delete;

  /// Ctrl+C: the surface and the pose onto the clipboard.
  void Copy();
  /// Ctrl+V: the pose on the clipboard becomes the scene, as one step; a text that is no sound
  /// pose is refused in a warning box and changes nothing.
  void Paste();
  /// A drop onto the window, for the scene file; held while a paste waits.
  void DragDrop(TObject* sender, const TDropData& data);

 private:
  TSceneWindow& form_;
  TWindowHistory& history_;
  TSceneFile& file_;
  bool pasting_ = false;                // a paste is reading the clipboard
  std::optional<TDropData> held_drop_;  // a drop that came meanwhile
};
