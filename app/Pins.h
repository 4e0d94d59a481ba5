// Pins: the end of a limb held where it is while the rest of its figure moves. A pinned end is
// one that reach can move (a hand, a foot, a chain's link after the first); whenever a move carries
// the start of its limb elsewhere, reach's two-segment solution puts the limb back on the pin, or
// stretches it towards the pin as far as it goes. Dragging the limb itself takes the pin along.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Forms.h"
#include "Graphics.h"
#include "Reach.h"
#include "Scene.h"

class TSceneWindow;
class TWindowHistory;

/// The pins of the window's held figure during a drag, and the P key. Made and called by TEditing.
class TPins {
 public:
  /// Both must outlive this.
  TPins(TSceneWindow& form, TWindowHistory& history);
  TPins(const TPins&) = delete;
  TPins& operator=(const TPins&) = delete;

  /// P: pins or unpins the end whose handle a press at `at` would take, as one step of the
  /// history, if it can reach (CanReach); else nothing.
  void Toggle(TPoint at);

  /// After the window's press handler: the held figure's limbs at the press become the base of
  /// its pins (their chords and sides).
  void Press();
  /// After a move posed the held figure, by the window's own drag or by a reach (`reached`), and
  /// before it is redrawn: each pin in segment order whose limb the move dragged moves with its
  /// end; each other whose limb the move carried off where the last move left it (its start
  /// moved, or a turn above it turned it) has its limb put back on it (PlaceLimb). A limb left
  /// alone keeps its pose to the bit. Allocates nothing.
  void Move(bool reached);

 private:
  // A pinned limb of the held figure: its base at the press, and where it lay after the last
  // move (or at the press), to tell whether a move carried it off.
  struct TPinned {
    TLimb limb;
    TRealPoint start;
    double upperAngle = 0, heldAngle = 0;
  };
  void Note(TPinned& pinned, const TFigure& f) const;

  TSceneWindow& form_;
  TWindowHistory& history_;
  // One for each of the held figure's pins at the press, in order; none for a figure without.
  std::array<TPinned, 255> pinned_{};
  std::size_t count_ = 0;
};
