// Mirror: a figure turned the other way, left for right, about the vertical line through its root.
#pragma once

#include "Forms.h"
#include "Scene.h"

class TForm1;
class TWindowHistory;

/// M with no modifier; letters come as their capitals whatever Caps Lock says.
bool IsMirrorKey(int key, TShiftState shift);

/// The warning shown when a flip would carry a point beyond what a pose text may hold.
inline constexpr const char* kMirrorTooFarMessage =
    "The flipped figure would reach beyond 10000000 pixels";

/// Flips f left to right about the vertical line through its root: every point's and pin's x
/// becomes 2 root.x - x, rounded once; every direction a becomes pi - a, brought within
/// (-pi, pi]; every bend b becomes -b (a straight segment keeps its zero). The mirrored points
/// keep their own distance from where their segments end, so the flipped figure is as sound a
/// pose as it was. Returns false and changes nothing when an x would lie beyond
/// kMaxPoseCoordinate.
bool MirrorFigure(TSceneFigure& f);

/// The M key of the window: flips the figure under the pointer as one step of the history.
class TMirror {
 public:
  /// Both must outlive this.
  TMirror(TForm1& form, TWindowHistory& history);
  TMirror(const TMirror&) = delete;
  TMirror& operator=(const TMirror&) = delete;

  /// M: flips the figure under the pointer (FigureUnder), or warns that it cannot; nothing while
  /// a handle is held, with the pointer away from the surface or over no figure. Returns whether
  /// the key was M.
  bool KeyDown(int key, TShiftState shift);

 private:
  TForm1& form_;
  TWindowHistory& history_;
};
