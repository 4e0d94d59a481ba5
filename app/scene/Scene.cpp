#include "Scene.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Limb.h"
#include "Numeric.h"
#include "StrokeDistance.h"

namespace {

// 2^(1/4): four notches double a figure.
constexpr Ext kNotchFactor = 1.189207115002721066717499970560475915L;

TRealPoint EndOf(const TFigure& f, std::uint8_t i) {
  return f.Points[FigureTypes[f.TypeIndex].Segments[i].EndVertex];
}

auto FirstPinFrom(std::vector<TPin>& pins, std::uint8_t i) {
  return std::lower_bound(pins.begin(), pins.end(), i,
                          [](const TPin& p, std::uint8_t s) { return p.Segment < s; });
}

// The mirror image of x about the line x = axis, rounded once.
double Flipped(double x, double axis) { return static_cast<double>(2 * Ext{axis} - x); }

}  // namespace

bool WithinPoseBounds(const TSceneFigure& f) {
  bool within = true;
  ForEachPosition(f, [&](const TRealPoint& p) {
    within = within && std::fabs(p.X) <= kMaxPoseCoordinate &&
             std::fabs(p.Y) <= kMaxPoseCoordinate;
  });
  return within;
}

const TPin* PinOn(const TSceneFigure& f, std::uint8_t i) {
  for (const TPin& p : f.Pins) {
    if (p.Segment == i) return &p;
  }
  return nullptr;
}

void TogglePin(TSceneFigure& f, std::uint8_t i) {
  const auto at = FirstPinFrom(f.Pins, i);
  if (at != f.Pins.end() && at->Segment == i) {
    f.Pins.erase(at);
    // A limb that gave way to this one (an elbow, when this was its hand) goes back on its own
    // pin now, not at the next move; the others are placed again too, in the order a move places
    // them, but for those whose end is on the pin to the bit, which stay as they are.
    for (const TPin& p : f.Pins) {
      if (!SameBits(EndOf(f, p.Segment), p.At)) PlaceLimb(f, LimbOf(f, p.Segment), p.At);
    }
  } else {
    f.Pins.insert(at, TPin{i, EndOf(f, i)});
  }
}

void MoveFigure(TSceneFigure& f, TRealPoint D) {
  // Each coordinate as TFigure::MoveBy moves a vertex's, with D at full precision.
  ForEachPosition(f, [&](TRealPoint& p) {
    p.X = static_cast<double>(Ext{p.X} + D.X);
    p.Y = static_cast<double>(Ext{p.Y} + D.Y);
  });
}

void ScaleFigure(TSceneFigure& f, float scale) {
  // Each pin's offset from its end before the ends move: a type has at most 255 segments.
  std::array<std::pair<Ext, Ext>, 255> offsets;
  for (std::size_t k = 0; k < f.Pins.size(); ++k) {
    const TRealPoint E = EndOf(f, f.Pins[k].Segment);
    offsets[k] = {Ext{f.Pins[k].At.X} - E.X, Ext{f.Pins[k].At.Y} - E.Y};
  }
  const Ext ratio = Ext{scale} / f.Scale;
  f.SetScale(scale);
  for (std::size_t k = 0; k < f.Pins.size(); ++k) {
    const TRealPoint E = EndOf(f, f.Pins[k].Segment);
    f.Pins[k].At = {static_cast<double>(E.X + offsets[k].first * ratio),
                    static_cast<double>(E.Y + offsets[k].second * ratio)};
  }
}

bool MirrorFigure(TSceneFigure& f) {
  const double axis = f.Points[0].X;
  bool within = true;
  ForEachPosition(f, [&](const TRealPoint& p) {
    within = within && std::fabs(2 * Ext{axis} - p.X) <= kMaxPoseCoordinate;
  });
  if (!within) return false;
  // Straight from the coordinates, not again from the angles: the flipped points stay where the
  // figure had them, so flipping twice gives them back to the last bit or two.
  ForEachPosition(f, [&](TRealPoint& p) { p.X = Flipped(p.X, axis); });
  for (double& a : f.Angles) a = WithinATurn(Pi - a);
  for (double& b : f.Bends) {
    if (b != 0) b = -b;
  }
  return true;
}

int FigureWithHandleAt(const TScene& scene, TPoint P) {
  for (std::size_t f = 0; f < scene.size(); ++f) {
    if (scene[f].HandleAt(P) != GripNone) return static_cast<int>(f);
  }
  return -1;
}

int FigureUnder(const TScene& scene, TPoint P) {
  const int handled = FigureWithHandleAt(scene, P);
  if (handled >= 0) return handled;
  // The figure drawn last is the one seen on top.
  for (std::size_t f = scene.size(); f-- > 0;) {
    if (StrokeDistance(scene[f], P) <= kNearStroke) return static_cast<int>(f);
  }
  return -1;
}

TSceneFigure NewFigure(std::uint8_t type, float scale, TPoint root) {
  TSceneFigure f;
  f.SetType(type);
  // Surface pixels are exact in single precision.
  f.MoveBy(RealPoint(static_cast<float>(root.X), static_cast<float>(root.Y)));
  // The window scales only a figure that is not at scale 1, and so does this.
  if (scale != f.Scale) f.SetScale(scale);
  return f;
}

float ScaleByNotches(float scale, int notches) {
  notches = std::clamp(notches, -kMostNotches, kMostNotches);
  Ext s = scale;
  for (; notches > 0; --notches) s *= kNotchFactor;
  for (; notches < 0; ++notches) s /= kNotchFactor;
  return std::clamp(static_cast<float>(s), kMinFigureScale, kMaxFigureScale);
}
