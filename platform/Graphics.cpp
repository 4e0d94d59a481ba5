/*
 * Works out where an arc ends, and runs the arc verb on a canvas so that its current position
 * follows.
 */
#include "Graphics.h"

#include <cmath>

#include "Numeric.h"

TPoint AngleArcEnd(std::int32_t x, std::int32_t y, std::uint32_t radius, float startAngle,
                   float sweepAngle) {
  constexpr Ext kDegree = Pi / 180;
  const Ext end = (Ext{startAngle} + sweepAngle) * kDegree;
  const Ext r = radius;
  // The sine is subtracted because y grows downwards: about (100, 100) with radius 50, start 0 and
  // sweep 90 end at (100, 50).
  return TPoint{static_cast<std::int32_t>(std::lrint(x + r * std::cos(end))),
                static_cast<std::int32_t>(std::lrint(y - r * std::sin(end)))};
}

bool AngleArc(HDC dc, std::int32_t x, std::int32_t y, std::uint32_t radius, float startAngle,
              float sweepAngle) {
  dc->pen_pos_ = dc->DoAngleArc(dc->pen_pos_, x, y, radius, startAngle, sweepAngle);
  dc->Changed();
  return true;
}
