// What the window does beyond posing with the mouse: undo and cancel, copy and paste, reach, pins,
// the keys and the wheel that shape the scene, the mirror, files, and the keys that close it. It
// takes the window's mouse and key events first and hands them on to the window's own handlers, so
// that those stay exactly as they are; each kind of editing lives in a unit of its own and is
// called from here.
#pragma once

#include <optional>
#include <vector>

#include "Forms.h"
#include "History.h"
#include "Mirror.h"
#include "Pins.h"
#include "Reach.h"
#include "SceneEditing.h"
#include "SceneFile.h"

class TForm1;
struct TFigurePose;

/// The standard keys that close a window: Ctrl+Q (quit) and Ctrl+W (close), with no other
/// modifier. The program has one window, so both end it.
bool IsCloseKey(int key, TShiftState shift);

/// Stands between the window's events and its handlers. Made and owned by the window, which binds
/// Image1's mouse events and its own key events to the handlers below; with none of its keys
/// used, every mouse event reaches the window's handler unchanged.
class TEditing {
 public:
  explicit TEditing(TForm1& form);
  TEditing(const TEditing&) = delete;
  TEditing& operator=(const TEditing&) = delete;

  void MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TObject* sender, TShiftState shift, int x, int y);
  /// The window's own drag posed the held figure and is about to redraw: the pins follow.
  void Posed();
  void MouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void MouseWheel(TObject* sender, TShiftState shift, int delta, int x, int y);
  void KeyDown(TObject* sender, int key, TShiftState shift);
  /// The form's drops, for the scene file; one that comes while a paste waits for another program
  /// is held and taken once the paste is done, so the two never interleave.
  void DragDrop(TObject* sender, const TDropData& data);

  /// Makes the figures that `poses` give the whole scene, in their order, and redraws once; the
  /// poses must be sound (CheckPose) and are used up. A paste changes the scene only through here,
  /// so it is one step of the history; the title stays.
  void ReplaceScene(std::vector<TFigurePose>&& poses);
  /// Undo, redo and cancel; a change of the scene outside a drag goes in through RecordChange.
  TWindowHistory& History() { return history_; }
  /// The tie to a file, and saving, opening and exporting.
  TSceneFile& SceneFile() { return scene_file_; }

 private:
  // The standard Copy and Paste keys; neither does anything while a handle is held. A pose that
  // cannot be pasted is refused in a warning box and changes nothing.
  void Copy();
  void Paste();

  TForm1& form_;
  TWindowHistory history_;
  TReach reach_;  // Ctrl held: a hand or a foot goes where the pointer is
  TPins pins_;    // P: an end stays where it is while the rest of its figure moves
  TMirror mirror_;
  TSceneEditing scene_;
  TSceneFile scene_file_;
  bool pasting_ = false;                // a paste is reading the clipboard
  std::optional<TDropData> held_drop_;  // a drop that came meanwhile
};
