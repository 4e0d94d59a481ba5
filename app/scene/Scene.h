// The scene: a list of figures, drawn and asked in index order, and everything that changes a scene
// figure: which figure lies under the pointer, new figures, moving, scaling by the wheel, the
// mirror, pinning and unpinning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "FigureUnit.h"
#include "Graphics.h"

/// The most figures a scene holds.
inline constexpr std::size_t kMaxFigures = 100;
/// The warning shown when a figure is asked for in a full scene.
inline constexpr const char* kSceneFullMessage = "A scene holds at most 100 figures";
/// Ctrl+D's refusal of a copy that would reach beyond what a pose text holds (a far pin).
inline constexpr const char* kDuplicateTooFarMessage =
    "The copy would reach beyond 10000000 pixels";

/// The wheel's refusal of a larger figure whose pin would then lie beyond what a pose text holds.
inline constexpr const char* kScaleTooFarMessage =
    "The figure was not made larger: a pin would reach beyond 10000000 pixels\n"
    "Move that pin nearer, or unpin it with P, first.";

/// The range of a figure's Scale in a scene: what the wheel keeps to and a pose text may give.
inline constexpr float kMinFigureScale = 0.25f;
inline constexpr float kMaxFigureScale = 8.0f;

/// Pixels from a drawn stroke within which the pointer counts as over its figure.
inline constexpr double kNearStroke = 3;

/// Angle units of one wheel notch; finer wheels and touchpads send parts of it.
inline constexpr int kWheelNotch = 120;
/// From one end of the scale's range to the other takes 20 notches; more change nothing, and the
/// counts are kept from overflowing.
inline constexpr int kMostNotches = 64;

/// A pinned end: the end vertex of segment Segment stays at At while the rest of its figure moves
/// (the window's pins, app/Pins.h, say how).
struct TPin {
  std::uint8_t Segment = 0;  ///< index of the segment whose end is pinned
  TRealPoint At;             ///< where its end is held, in surface pixels
  friend bool operator==(const TPin&, const TPin&) = default;
};

/// A figure of the scene. Whatever the editing keeps with a figure besides its pose belongs in
/// here, so that it is copied with a duplicate, goes with a removal, and is kept by the history and
/// written into the pose text along with the figure: add it to ForEachField and ForEachPosition
/// below, and to the pose text (PoseText.cpp), and nowhere else.
struct TSceneFigure : TFigure {
  TSceneFigure() = default;
  /// A figure with nothing kept besides it, as the window builds its own.
  explicit TSceneFigure(TFigure figure) : TFigure(std::move(figure)) {}

  /// Its pins in increasing segment order, at most one per segment, each on a segment that can
  /// reach (CanReach, Limb.h).
  std::vector<TPin> Pins;
  /// Which figure it is across the frames of an animation: its copy in another frame has the same
  /// one, and no two figures of a frame share one. 0 only for a figure not yet in a scene.
  std::uint32_t Id = 0;
};

/// Every field of a scene figure, in one list: `visit` is called once for each, in this order,
/// with the field itself (a whole number, a float, a colour or a vector of points, doubles or
/// pins). What copies, compares or keeps whole figures (the history's copies, tests) goes through
/// here.
template <class Figure, class Visit>
void ForEachField(Figure& f, Visit&& visit) {
  visit(f.TypeIndex);
  visit(f.Scale);
  visit(f.Color);
  visit(f.Id);
  visit(f.Points);
  visit(f.Angles);
  visit(f.Bends);
  visit(f.Pins);
}

/// Every place a scene figure holds in surface pixels: its points, then its pins' places. What
/// moves, flips or bounds a figure as a whole goes through here.
template <class Figure, class Visit>
void ForEachPosition(Figure& f, Visit&& visit) {
  for (auto& p : f.Points) visit(p);
  for (auto& p : f.Pins) visit(p.At);
}

/// The window's figures, figure 0 first: pressed, hit tested and drawn in this order.
using TScene = std::vector<TSceneFigure>;

/// Coordinates beyond this many pixels are refused by the pose text, and nothing the program does
/// to a figure carries it there. A root follows the pointer, which the window system keeps within
/// a few tens of thousands of pixels of the surface.
inline constexpr double kMaxPoseCoordinate = 1e7;
/// Whether every point and every pin of f lies within kMaxPoseCoordinate, so that its pose text
/// is read back: what the program makes of a figure must keep to this.
bool WithinPoseBounds(const TSceneFigure& f);

/// What a press at P would take: the first figure, in index order, with a handle there; -1 none.
int FigureWithHandleAt(const TScene& scene, TPoint P);

/// The figure under the pointer at P: the one whose handle a press there would take, else the last
/// drawn of those whose drawn strokes come within kNearStroke pixels of P; -1 for none.
int FigureUnder(const TScene& scene, TPoint P);

/// A new figure of a built-in type with its type's pose, made as the window makes its own: bound,
/// its root moved to `root`, then scaled to `scale`.
TSceneFigure NewFigure(std::uint8_t type, float scale, TPoint root);

/// The pin on segment i of f, or nullptr.
const TPin* PinOn(const TSceneFigure& f, std::uint8_t i);

/// Pins the end of segment i of f where it is now, or takes away the pin it has and puts every
/// other pinned limb of f back on its pin (PlaceLimb, in segment order), but for those whose end
/// is on it to the bit. Precondition: CanReach(f, i) (Limb.h).
void TogglePin(TSceneFigure& f, std::uint8_t i);

/// Moves f by D, its pins with it, each coordinate as TFigure::MoveBy moves a vertex's.
void MoveFigure(TSceneFigure& f, TRealPoint D);

/// Gives f the scale `scale` about its root (TFigure::SetScale). Each pin keeps where it lies from
/// its end, that offset scaled with the figure: a pin on its end stays on it.
void ScaleFigure(TSceneFigure& f, float scale);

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

/// The scale `notches` wheel notches from `scale`: each multiplies it by 2^(1/4) (a notch towards
/// the user divides), the product rounded once to single precision as Scale is stored and kept
/// within kMinFigureScale .. kMaxFigureScale. So as many notches back give `scale` back exactly.
float ScaleByNotches(float scale, int notches);
