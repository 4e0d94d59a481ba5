// The keys and the wheel that shape the scene: duplicate, add and remove figures, and scale the
// figure under the pointer. None of them does anything while a handle is held; every change is one
// step of the history, and the notches of the wheel on one figure, with nothing else between
// them, one step together.
#pragma once

#include "Commands.h"
#include "Forms.h"
#include "Scene.h"

class TSceneWindow;
class TWindowHistory;

/// Scale given to a new manikin: the window's own manikin's.
inline constexpr float kNewManikinScale = 1.4f;

/// Shapes the window's scene on its keys and the wheel.
class TSceneEditing {
 public:
  /// Both must outlive this.
  TSceneEditing(TSceneWindow& form, TWindowHistory& history);
  TSceneEditing(const TSceneEditing&) = delete;
  TSceneEditing& operator=(const TSceneEditing&) = delete;

  /// Duplicates or removes the figure under `at`, or adds a figure there, for kDuplicate,
  /// kRemove, kNewManikin and kNewChain; returns whether the command was one of those. A figure
  /// asked for in a full scene is refused in a warning box.
  bool Run(TCommand what, TPoint at);
  /// Scales the figure under (x, y) by the whole notches that the deltas on it add up to; off the
  /// surface (x, y) is over no figure. A notch that would carry a far pin beyond what a pose text
  /// holds is refused, said once per run of notches in a warning box.
  void Wheel(int delta, int x, int y);
  /// A key or a press came between notches: the next refusal is said again.
  void EndWheelRun() { wheel_refusal_said_ = false; }

 private:
  // Changes the scene as one step and redraws it.
  template <class F>
  void Apply(F&& change);
  void Add(TSceneFigure figure);

  TSceneWindow& form_;
  TWindowHistory& history_;
  int wheel_figure_ = -1;  // the figure the wheel was last turned on
  bool wheel_refusal_said_ = false;  // since the run of notches began
  int wheel_parts_ = 0;    // the parts of a notch turned on it, short of a notch either way
  // The notches turned on it since its scale was wheel_base_, which made it wheel_scale_, those
  // past a bound included; counted so, the scale comes back exactly when the wheel turns back as
  // far. Anything else that gives the figure another scale (undo, a paste) starts the count again
  // from that scale. A turn adds at most kMostNotches, so the count cannot overflow.
  bool wheel_counting_ = false;
  float wheel_base_ = 1, wheel_scale_ = 1;
  std::int64_t wheel_notches_ = 0;
};
