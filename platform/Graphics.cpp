#include "Graphics.h"

bool AngleArc(HDC dc, std::int32_t x, std::int32_t y, std::uint32_t radius, float startAngle,
              float sweepAngle) {
  dc->pen_pos_ = dc->DoAngleArc(dc->pen_pos_, x, y, radius, startAngle, sweepAngle);
  return true;
}
