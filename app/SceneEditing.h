// The keys and the wheel that shape the scene: duplicate, add and remove figures, and scale the
// figure under the pointer. None of them does anything while a handle is held; every change is one
// step of the history, and the notches of the wheel on one figure, with nothing else between
// them, one step together.
#pragma once

#include "Forms.h"
#include "Scene.h"

class TForm1;
class TWindowHistory;

/// What a key asks of the scene.
enum class TSceneKey { kNone, kDuplicate, kNewManikin, kNewChain, kRemove };

/// Ctrl+D duplicates, Ctrl+N adds a manikin and Ctrl+Shift+N a chain, Delete or BackSpace with no
/// modifier removes. Letters come as their capitals whatever Caps Lock says.
TSceneKey SceneKeyOf(int key, TShiftState shift);

/// Scale given to a new manikin: the window's own manikin's.
inline constexpr float kNewManikinScale = 1.4f;

/// Shapes the window's scene on its keys and the wheel.
class TSceneEditing {
 public:
  /// Both must outlive this.
  TSceneEditing(TForm1& form, TWindowHistory& history);
  TSceneEditing(const TSceneEditing&) = delete;
  TSceneEditing& operator=(const TSceneEditing&) = delete;

  /// Acts on a scene key, with the figure under the pointer where the image saw it last; returns
  /// whether the key was one (held handle or not). A figure asked for in a full scene is refused
  /// in a warning box.
  bool KeyDown(int key, TShiftState shift);
  /// Scales the figure under (x, y) by the whole notches that the deltas on it add up to; off the
  /// surface (x, y) is over no figure.
  void Wheel(int delta, int x, int y);

 private:
  // Changes the scene as one step and redraws it.
  template <class F>
  void Apply(F&& change);
  void Add(TSceneFigure figure);

  TForm1& form_;
  TWindowHistory& history_;
  int wheel_figure_ = -1;  // the figure the wheel was last turned on
  int wheel_parts_ = 0;    // the parts of a notch turned on it, short of a notch either way
  // The notches turned on it since its scale was wheel_base_, which made it wheel_scale_, those
  // past a bound included; counted so, the scale comes back exactly when the wheel turns back as
  // far. Anything else that gives the figure another scale (undo, a paste) starts the count again
  // from that scale. A turn adds at most kMostNotches, so the count cannot overflow.
  bool wheel_counting_ = false;
  float wheel_base_ = 1, wheel_scale_ = 1;
  std::int64_t wheel_notches_ = 0;
};
