#include "Inbetween.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Limb.h"
#include "Numeric.h"
#include "PoseText.h"

namespace {

// A turn this close to half a turn is half a turn: directions are doubles, and pi is none.
constexpr Ext kHalfTurnSlack = 1e-12L;

// The index of the segment that segment i hangs from, or -1 for a root segment. Segment k ends at
// vertex k + 1, so the one ending where i starts is that vertex less one.
int ParentOf(const TFigureType& type, std::size_t i) {
  return static_cast<int>(type.Segments[i].StartVertex) - 1;
}

// Segment i's direction relative to the end of the one it hangs from.
Ext Relative(const TFigure& f, const TFigureType& type, std::size_t i) {
  const int p = ParentOf(type, i);
  const Ext base = p < 0 ? 0 : Ext{f.Angles[p]} + f.Bends[p];
  return Ext{f.Angles[i]} - base;
}

// `turn` brought into [-pi, pi]; half a turn either way is pi with the sign `way` gives it.
Ext Shorter(Ext turn, int way) {
  turn -= 2 * Pi * std::nearbyint(turn / (2 * Pi));
  if (std::fabs(std::fabs(turn) - Pi) <= kHalfTurnSlack) return way < 0 ? -Pi : Pi;
  return turn;
}

Ext Along(Ext from, Ext to, Ext t) { return from + t * (to - from); }

}  // namespace

double InbetweenFraction(int k, int n, TTiming timing) {
  const Ext t = static_cast<Ext>(k) / (n + 1);
  if (timing == TTiming::kEven) return static_cast<double>(t);
  return static_cast<double>(t * t * (3 - 2 * t));
}

TSceneFigure InbetweenFigure(const TSceneFigure& a, const TSceneFigure& b, double t) {
  if (t == 0) return a;
  const TFigureType& type = FigureTypes[a.TypeIndex];
  const std::size_t n = type.SegmentCount;
  TSceneFigure f = a;

  // The turns from a to b, from the root down: each relative turn the shorter way, and with it how
  // far each segment's end turned in all, which decides a half turn below it.
  std::array<Ext, 255> turn{}, endTurn{};
  for (std::size_t i = 0; i < n; ++i) {
    const int p = ParentOf(type, i);
    const Ext parentTurn = p < 0 ? 0 : endTurn[p];
    turn[i] = Shorter(Relative(b, type, i) - Relative(a, type, i), parentTurn < 0 ? -1 : 1);
    endTurn[i] = parentTurn + turn[i] + (Ext{b.Bends[i]} - a.Bends[i]);
  }

  const Ext T = t;
  for (std::size_t i = 0; i < n; ++i) {
    const int p = ParentOf(type, i);
    // From the in-between's own parent, as stored, so that the points agree with the angles.
    const Ext base = p < 0 ? 0 : Ext{f.Angles[p]} + f.Bends[p];
    f.Angles[i] = static_cast<double>(base + Relative(a, type, i) + T * turn[i]);
    // A bend on its way through straight that comes out slighter than an arc can be placed (the
    // pose text's least) is straight.
    const double bend = static_cast<double>(Along(a.Bends[i], b.Bends[i], T));
    const bool slight =
        std::fabs(bend) < kMinPoseBendRatio * std::max(1.0, std::fabs(f.Angles[i]));
    f.Bends[i] = slight ? 0 : bend;
  }
  const Ext ratio = Ext{b.Scale} / a.Scale;
  f.Scale = static_cast<float>(a.Scale * std::pow(ratio, T));
  f.PlaceAt({static_cast<double>(Along(a.Points[0].X, b.Points[0].X, T)),
             static_cast<double>(Along(a.Points[0].Y, b.Points[0].Y, T))});

  // The pins held in both frames, then their limbs placed on them in segment order.
  f.Pins.clear();
  for (const TPin& pin : a.Pins) {
    const TPin* other = PinOn(b, pin.Segment);
    if (other == nullptr) continue;
    f.Pins.push_back({pin.Segment,
                      {static_cast<double>(Along(pin.At.X, other->At.X, T)),
                       static_cast<double>(Along(pin.At.Y, other->At.Y, T))}});
  }
  for (const TPin& pin : f.Pins) {
    TLimb limb = LimbOf(f, pin.Segment);
    limb.Side = LimbSide(a, pin.Segment);
    PlaceLimb(f, limb, pin.At);
  }
  return f;
}

TScene InbetweenScene(const TScene& a, double t,
                      const std::function<const TSceneFigure*(const TSceneFigure&)>& partner) {
  TScene scene;
  scene.reserve(a.size());
  for (const TSceneFigure& f : a) {
    const TSceneFigure* other = partner(f);
    scene.push_back(other != nullptr && other->TypeIndex == f.TypeIndex
                        ? InbetweenFigure(f, *other, t)
                        : f);
  }
  return scene;
}
