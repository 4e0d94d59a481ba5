// What the window does beyond posing with the mouse: undo and cancel, copy and paste, reach, pins,
// the keys and the wheel that shape the scene, the mirror, files, and the keys that close it. It
// takes the window's mouse and key events first and hands them on to the window's own handlers, so
// that those stay exactly as they are; each kind of editing lives in a unit of its own and is
// called from here. Keys go through the table of commands (Commands.h) once each.
#pragma once

#include "CopyPaste.h"
#include "FrameStrip.h"
#include "Frames.h"
#include "Forms.h"
#include "History.h"
#include "Mirror.h"
#include "Pins.h"
#include "Reach.h"
#include "Recovery.h"
#include "SceneEditing.h"
#include "SceneFile.h"
#include "WindowExport.h"

class TForm1;

/// Stands between the window's events and its handlers. Made and owned by the window, which binds
/// Image1's mouse events and its own key events to the handlers below; with none of its keys
/// used, every mouse event reaches the window's handler unchanged.
class TEditing {
 public:
  explicit TEditing(TForm1& form);
  ~TEditing();
  TEditing(const TEditing&) = delete;
  TEditing& operator=(const TEditing&) = delete;

  void MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TObject* sender, TShiftState shift, int x, int y);
  /// The window's own drag posed the held figure and is about to redraw: the pins follow.
  void Posed();
  void MouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void MouseWheel(TObject* sender, TShiftState shift, int delta, int x, int y);
  /// Every key ends a run of joined changes; a key of the table of commands then does what it
  /// says, unless a handle is held and it does not act then (only Esc does), or it needs the
  /// pointer and the pointer is away from the surface.
  void KeyDown(TObject* sender, int key, TShiftState shift);
  /// The form's drops, for the scene file, through copy and paste, which holds one that comes
  /// while a paste waits for another program.
  void DragDrop(TObject* sender, const TDropData& data);

  /// Undo, redo and cancel, and the tie to a file; a change of the scene outside a drag goes in
  /// through RecordChange.
  TWindowHistory& History() { return history_; }
  /// Saving, opening and exporting.
  TSceneFile& SceneFile() { return scene_file_; }
  /// The frame keys and playback.
  TFrames& Frames() { return frames_; }
  /// The strip of frames below the surface.
  TFrameStrip& Strip() { return strip_; }
  /// The recovery copy of unsaved work.
  TRecovery& Recovery() { return recovery_; }
  /// The window's start-up scene is built.
  void Started();

 private:
  void Command(int key, TShiftState shift);

  TForm1& form_;
  TWindowHistory history_;
  TReach reach_;  // Ctrl held: a hand or a foot goes where the pointer is
  TPins pins_;    // P: an end stays where it is while the rest of its figure moves
  TMirror mirror_;
  TSceneEditing scene_;
  TSceneFile scene_file_;
  TCopyPaste copy_paste_;
  TWindowExport export_;
  TRecovery recovery_;
  TFrames frames_;
  TFrameStrip strip_;
};
