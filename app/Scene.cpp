#include "Scene.h"

#include <algorithm>

#include "Numeric.h"
#include "StrokeDistance.h"

namespace {

// 2^(1/4): four notches double a figure.
constexpr Ext kNotchFactor = 1.189207115002721066717499970560475915L;

}  // namespace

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
