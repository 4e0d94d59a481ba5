#include "Graphics.h"

#include <cmath>

TPoint AngleArcEnd(std::int32_t x, std::int32_t y, std::uint32_t radius, float startAngle,
                   float sweepAngle) {
  constexpr long double degree = 3.141592653589793238462643383279502884L / 180;
  const long double end = (static_cast<long double>(startAngle) + sweepAngle) * degree;
  const long double r = radius;
  return TPoint{static_cast<std::int32_t>(std::lrint(x + r * std::cos(end))),
                static_cast<std::int32_t>(std::lrint(y - r * std::sin(end)))};
}

bool AngleArc(HDC dc, std::int32_t x, std::int32_t y, std::uint32_t radius, float startAngle,
              float sweepAngle) {
  dc->pen_pos_ = dc->DoAngleArc(dc->pen_pos_, x, y, radius, startAngle, sweepAngle);
  dc->Changed();
  return true;
}
