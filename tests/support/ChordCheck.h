// The chord an arc spans, from geometry alone, to judge what the figures placed: a segment of arc
// length L that turns by b along its length reaches 2 L sin(b / 2) / b from its start to its end,
// L when it is straight. Shared by the paste tests and the pose fuzz target.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "FigureUnit.h"
#include "Numeric.h"
#include "PoseText.h"

namespace chord {

/// How far segment k's chord lies from the one its arc length and bend give, as a share of the
/// pose reader's own tolerance for an end point (kPoseEndTolerance times the largest of 1 pixel,
/// the start's coordinates and the length): up to 1 is sound. Infinite when a vertex is not a
/// number.
inline Ext Error(const TFigure& f, std::size_t k) {
  const TSegmentStruct& seg = FigureTypes[f.TypeIndex].Segments[k];
  const TRealPoint S = f.Points[seg.StartVertex];
  const TRealPoint E = f.Points[seg.EndVertex];
  const Ext L = static_cast<double>(seg.Length) * f.Scale;
  // sin(x) / x is 1 at 0 and positive up to a full turn, the largest bend there is.
  const Ext half = Ext{f.Bends[k]} / 2;
  const Ext want = half == 0 ? L : L * (std::sin(half) / half);
  const Ext got = std::hypot(Ext{E.X} - S.X, Ext{E.Y} - S.Y);
  const Ext size = std::max({Ext{1}, std::fabs(Ext{S.X}), std::fabs(Ext{S.Y}), L});
  const Ext error = std::fabs(got - want) / (kPoseEndTolerance * size);
  return std::isnan(error) ? std::numeric_limits<Ext>::infinity() : error;
}

}  // namespace chord
