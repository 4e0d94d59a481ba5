// The scene: the window's list of figures, drawn and asked in index order, and what the user does
// to it as a whole: which figure lies under the pointer, new figures, and scaling by the wheel.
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
/// (Pins.h says how).
struct TPin {
  std::uint8_t Segment = 0;  ///< index of the segment whose end is pinned
  TRealPoint At;             ///< where its end is held, in surface pixels
  friend bool operator==(const TPin&, const TPin&) = default;
};

/// A figure of the scene. Whatever the editing keeps with a figure besides its pose belongs in
/// here, so that it is copied with a duplicate, goes with a removal, and is kept by the history and
/// written into the pose text along with the figure (History.cpp and PoseText.cpp, one place each).
struct TSceneFigure : TFigure {
  TSceneFigure() = default;
  /// A figure with nothing kept besides it, as the window builds its own.
  explicit TSceneFigure(TFigure figure) : TFigure(std::move(figure)) {}

  /// Its pins in increasing segment order, at most one per segment, each on a segment that reach
  /// can move (TReach::Applies).
  std::vector<TPin> Pins;
};

/// The window's figures, figure 0 first: pressed, hit tested and drawn in this order.
using TScene = std::vector<TSceneFigure>;

/// What a press at P would take: the first figure, in index order, with a handle there; -1 none.
int FigureWithHandleAt(const TScene& scene, TPoint P);

/// The figure under the pointer at P: the one whose handle a press there would take, else the last
/// drawn of those whose drawn strokes come within kNearStroke pixels of P; -1 for none.
int FigureUnder(const TScene& scene, TPoint P);

/// A new figure of a built-in type with its type's pose, made as the window makes its own: bound,
/// its root moved to `root`, then scaled to `scale`.
TSceneFigure NewFigure(std::uint8_t type, float scale, TPoint root);

/// The scale `notches` wheel notches from `scale`: each multiplies it by 2^(1/4) (a notch towards
/// the user divides), the product rounded once to single precision as Scale is stored and kept
/// within kMinFigureScale .. kMaxFigureScale. So as many notches back give `scale` back exactly.
float ScaleByNotches(float scale, int notches);
