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

class TForm1;
class TWindowHistory;

/// Colour of the ring round a pinned end's handle, $00BBGGRR: a blue, apart from the red joints
/// and the orange roots.
inline constexpr TColor PinColor = 0xC87800;
/// Pen width of that ring, and the white left between it and the handle's dot, in pixels.
inline constexpr std::int32_t kPinRingWidth = 2;
inline constexpr std::int32_t kPinRingGap = 2;

/// P with no modifier; letters come as their capitals whatever Caps Lock says.
bool IsPinKey(int key, TShiftState shift);

/// The pin on segment i of f, or nullptr.
const TPin* PinOn(const TSceneFigure& f, std::uint8_t i);

/// Pins the end of segment i of f where it is now, or takes away the pin it has and puts every
/// other pinned limb of f back on its pin (PlaceLimb, in segment order), but for those whose end
/// is on it to the bit. Precondition: TReach::Applies(f, i).
void TogglePin(TSceneFigure& f, std::uint8_t i);

/// Moves f by D, its pins with it, each coordinate as TFigure::MoveBy moves a vertex's.
void MoveFigure(TSceneFigure& f, TRealPoint D);

/// Gives f the scale `scale` about its root (TFigure::SetScale). Each pin keeps where it lies from
/// its end, that offset scaled with the figure: a pin on its end stays on it.
void ScaleFigure(TSceneFigure& f, float scale);

/// Strokes a ring round the handle of every pinned end of f, kPinRingGap outside the dot, in
/// PinColor; draws nothing for a figure without pins.
void DrawPins(const TSceneFigure& f, TCanvas& canvas);

/// The pins of the window's held figure during a drag, and the P key. Made and called by TEditing.
class TPins {
 public:
  /// Both must outlive this.
  TPins(TForm1& form, TWindowHistory& history);
  TPins(const TPins&) = delete;
  TPins& operator=(const TPins&) = delete;

  /// P: pins or unpins the end whose handle a press at the pointer would take, as one step of the
  /// history, if reach can move that end; else nothing. Nothing while a handle is held or with the
  /// pointer away from the surface. Returns whether the key was P.
  bool KeyDown(int key, TShiftState shift);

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

  TForm1& form_;
  TWindowHistory& history_;
  // One for each of the held figure's pins at the press, in order; none for a figure without.
  std::array<TPinned, 255> pinned_{};
  std::size_t count_ = 0;
};
