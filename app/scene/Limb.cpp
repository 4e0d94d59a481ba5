#include "Limb.h"

#include <algorithm>
#include <cmath>

#include "Numeric.h"

namespace {

// The arc length a drag gives segment k: two singles multiply exactly into a double.
Ext ArcLength(const TFigure& f, std::uint8_t k) {
  return static_cast<double>(FigureTypes[f.TypeIndex].Segments[k].Length) * f.Scale;
}

// The length of segment k's chord as TurnSubtree places its end: the arc length for a straight
// segment, else 2 |R| |sin(bend / 2)| with the radius R = L / bend rounded to double as
// SegmentEnd rounds it. Measuring the stored vertices instead would miss the pointer by up to a
// few millionths of a pixel where the start-up pass placed them, since that pass rounds the arc
// length to single precision and a turn does not.
Ext ChordLength(const TFigure& f, std::uint8_t k) {
  const Ext L = ArcLength(f, k);
  const double bend = f.Bends[k];
  if (bend == 0) return L;
  const Ext R = static_cast<double>(L / bend);
  return 2 * std::fabs(R) * std::fabs(std::sin(Ext{bend} / 2));
}

// The direction of segment k's chord: a rigid arc leaves in its angle and turns by its bend, so
// its chord lies halfway, whatever its length.
Ext ChordDirection(const TFigure& f, std::uint8_t k) { return Ext{f.Angles[k]} + f.Bends[k] / 2; }

}  // namespace

double WithinATurn(long double angle) {
  Ext a = angle;
  if (a > Pi || a <= -Pi) a -= 2 * Pi * std::ceil((a - Pi) / (2 * Pi));
  // Just above -pi rounds to the double nearest -pi, which would read -180: that direction is
  // stored as +pi, as every plain turn stores it.
  const double rounded = static_cast<double>(a);
  return rounded == -static_cast<double>(Pi) ? static_cast<double>(Pi) : rounded;
}

const char* WhyItCannotReach(const TFigureType& type, std::uint8_t i) {
  const std::uint8_t start = type.Segments[i].StartVertex;
  if (start == 0) return "it hangs from the root";
  if (type.Segments[i].Kind == skDisc) return "it is a disc";
  // Segment k ends at vertex k + 1, so the segment ending where i starts is start - 1.
  if (type.Segments[start - 1].Kind == skDisc) return "it hangs from a disc";
  return nullptr;
}

bool CanReach(const TFigure& f, std::uint8_t i) {
  return WhyItCannotReach(FigureTypes[f.TypeIndex], i) == nullptr;
}

int LimbSide(const TFigure& f, std::uint8_t i) {
  const TFigureType& type = FigureTypes[f.TypeIndex];
  const std::uint8_t upper = static_cast<std::uint8_t>(type.Segments[i].StartVertex - 1);
  const TRealPoint S = f.Points[type.Segments[upper].StartVertex];
  const TRealPoint J = f.Points[type.Segments[i].StartVertex];
  const TRealPoint E = f.Points[type.Segments[i].EndVertex];
  const Ext cross = (Ext{J.X} - S.X) * (Ext{E.Y} - J.Y) - (Ext{J.Y} - S.Y) * (Ext{E.X} - J.X);
  return cross < 0 ? -1 : 1;
}

TLimb LimbOf(const TFigure& f, std::uint8_t i) {
  const TFigureType& type = FigureTypes[f.TypeIndex];
  TLimb limb;
  limb.Held = i;
  limb.Upper = static_cast<std::uint8_t>(type.Segments[i].StartVertex - 1);
  limb.UpperChord = ChordLength(f, limb.Upper);
  limb.HeldChord = ChordLength(f, i);
  limb.UpperDirection = ChordDirection(f, limb.Upper);
  limb.Side = LimbSide(f, i);
  return limb;
}

void PlaceLimb(TFigure& f, const TLimb& limb, TRealPoint T) {
  const TFigureType& type = FigureTypes[f.TypeIndex];
  // Where the held end goes: T itself within reach, else the nearest point of the ring that the
  // two chords can span, on the ray from S through T.
  const TRealPoint S = f.Points[type.Segments[limb.Upper].StartVertex];
  const Ext a = limb.UpperChord, b = limb.HeldChord;
  const Ext dx = Ext{T.X} - S.X, dy = Ext{T.Y} - S.Y;
  const Ext d = std::hypot(dx, dy);
  const Ext theta = d == 0 ? limb.UpperDirection : std::atan2(dy, dx);
  const Ext D = std::clamp(d, std::fabs(a - b), a + b);
  Ext goalX = T.X, goalY = T.Y;
  if (D != d) {
    goalX = S.X + D * std::cos(theta);
    goalY = S.Y + D * std::sin(theta);
  }

  // At the limits of the ring the limb lies on the line through S and the goal, exactly straight
  // or exactly folded, each chord along it or back against it. The law of cosines would give a
  // cosine of 1 - ulp there, whose acos, 2^-31, a short held chord turns into a visible miss; and
  // the chord pointing back is taken within a turn, as theta is, so that no whole turn comes off
  // it later with a rounding residue (a stored 0 reading -1.4E-14).
  const bool stretched = D == a + b, folded = !stretched && D == std::fabs(a - b);
  const Ext back = theta > 0 ? theta - Pi : theta + Pi;
  Ext upperChord = theta;
  if (folded && a < b) {
    upperChord = back;
  } else if (!stretched && !folded && a > 0 && D > 0) {
    // The angle at S between p's chord and the line to the goal. The cosine is clamped because
    // rounding can carry it just past +-1 near the limits.
    const Ext opening = std::acos(std::clamp((a * a + D * D - b * b) / (2 * a * D), -1.0L, 1.0L));
    upperChord = theta - limb.Side * opening;
  }
  // Each turn is measured from the chord as it lies now, so that what hangs below turns with it,
  // and rounded to double where TurnSubtree takes it.
  // i's part is placed once, by its own turn.
  f.TurnSubtreeBefore(limb.Upper, static_cast<double>(upperChord - ChordDirection(f, limb.Upper)),
                      limb.Held);

  // At a limit i's chord lies along the line whatever rounding did to the joint's position.
  const TRealPoint J = f.Points[type.Segments[limb.Held].StartVertex];
  const Ext heldChord = stretched || (folded && a < b) ? theta
                        : folded                       ? back
                                                       : std::atan2(goalY - J.Y, goalX - J.X);
  f.TurnSubtree(limb.Held, static_cast<double>(heldChord - ChordDirection(f, limb.Held)));

  f.Angles[limb.Upper] = WithinATurn(f.Angles[limb.Upper]);
  f.Angles[limb.Held] = WithinATurn(f.Angles[limb.Held]);
}

