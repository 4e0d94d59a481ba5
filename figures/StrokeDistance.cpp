#include "StrokeDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Numeric.h"

namespace {

// Half the width a pen paints: a pen of width 0 paints one pixel wide.
Ext HalfPen(std::int32_t width) { return std::max<Ext>(width, 1) / 2; }

Ext Beyond(Ext centre, std::int32_t penWidth) {
  return std::max<Ext>(0, centre - HalfPen(penWidth));
}

// From (px, py) to the nearest point of the segment from (ax, ay) to (bx, by).
Ext ToSegment(Ext px, Ext py, Ext ax, Ext ay, Ext bx, Ext by) {
  const Ext dx = bx - ax, dy = by - ay;
  const Ext length2 = dx * dx + dy * dy;
  Ext t = 0;
  if (length2 > 0) t = std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, Ext{0}, Ext{1});
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

constexpr Ext kDegree = Pi / 180;

// The arc's first point, where AngleArc's line from the current position ends.
void ArcPoint(Ext cx, Ext cy, Ext radius, Ext degrees, Ext& x, Ext& y) {
  x = cx + radius * std::cos(degrees * kDegree);
  y = cy - radius * std::sin(degrees * kDegree);
}

// Measures every stroke drawn on it from one point instead of painting it.
class TDistanceCanvas final : public TCanvas {
 public:
  explicit TDistanceCanvas(TPoint p) : p_(p) {}
  double Nearest() const { return nearest_; }

 protected:
  void DoFillRect(const TRect&) override {}
  void DoLineTo(TPoint from, TPoint to) override { Take(DistanceToLine(p_, from, to, Pen.Width)); }
  void DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override {
    Take(DistanceToDisc(p_, x1, y1, x2, y2, Pen.Width));
  }
  TPoint DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                    float startAngle, float sweepAngle) override {
    Ext fx = 0, fy = 0;
    ArcPoint(x, y, radius, startAngle, fx, fy);
    Take(static_cast<double>(Beyond(ToSegment(p_.X, p_.Y, from.X, from.Y, fx, fy), Pen.Width)));
    Take(DistanceToArc(p_, x, y, radius, startAngle, sweepAngle, Pen.Width));
    return AngleArcEnd(x, y, radius, startAngle, sweepAngle);
  }
  // A figure writes no text.
  void DoTextOut(std::int32_t, std::int32_t, std::string_view) override {}

 private:
  void Take(double d) { nearest_ = std::min(nearest_, d); }

  TPoint p_;
  double nearest_ = std::numeric_limits<double>::infinity();
};

}  // namespace

double DistanceToLine(TPoint P, TPoint A, TPoint B, std::int32_t penWidth) {
  return static_cast<double>(Beyond(ToSegment(P.X, P.Y, A.X, A.Y, B.X, B.Y), penWidth));
}

double DistanceToArc(TPoint P, std::int32_t x, std::int32_t y, std::uint32_t radius,
                     float startAngle, float sweepAngle, std::int32_t penWidth) {
  const Ext qx = static_cast<Ext>(P.X) - x, qy = static_cast<Ext>(P.Y) - y;
  const Ext R = radius;
  const Ext sweep = std::fabs(Ext{sweepAngle}) * kDegree;
  // How far round from the start, the way the arc runs, the point's direction from the centre
  // lies; y points down, so the screen's counterclockwise direction is atan2 of -y.
  Ext along = std::atan2(-qy, qx) - Ext{startAngle} * kDegree;
  if (sweepAngle < 0) along = -along;
  along = std::fmod(along, 2 * Pi);
  if (along < 0) along += 2 * Pi;
  Ext d = 0;
  if (sweep >= 2 * Pi || along <= sweep) {
    d = std::fabs(std::hypot(qx, qy) - R);
  } else {
    // Beyond either end the nearest point of the arc is that end.
    Ext ax = 0, ay = 0, bx = 0, by = 0;
    ArcPoint(x, y, R, startAngle, ax, ay);
    ArcPoint(x, y, R, Ext{startAngle} + sweepAngle, bx, by);
    d = std::min(std::hypot(P.X - ax, P.Y - ay), std::hypot(P.X - bx, P.Y - by));
  }
  return static_cast<double>(Beyond(d, penWidth));
}

double DistanceToDisc(TPoint P, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      std::int32_t penWidth) {
  const Ext cx = (static_cast<Ext>(x1) + x2) / 2, cy = (static_cast<Ext>(y1) + y2) / 2;
  const Ext a = std::fabs(static_cast<Ext>(x2) - x1) / 2,
            b = std::fabs(static_cast<Ext>(y2) - y1) / 2;
  const Ext qx = P.X - cx, qy = P.Y - cy;
  Ext d = 0;
  if (a == 0 || b == 0) {
    // Flat: only the outline's one line.
    d = ToSegment(P.X, P.Y, cx - a, cy - b, cx + a, cy + b);
  } else {
    const Ext k = (qx / a) * (qx / a) + (qy / b) * (qy / b);
    // Outside: along the ray from the centre to the outline, which for a circle (the only disc
    // the figures draw, but for a pixel of rounding) is the distance itself.
    if (k > 1) d = std::hypot(qx, qy) * (1 - 1 / std::sqrt(k));
  }
  return static_cast<double>(Beyond(d, penWidth));
}

double StrokeDistance(const TFigure& figure, TPoint P) {
  TDistanceCanvas canvas(P);
  figure.Draw(canvas, 1.0f);
  return canvas.Nearest();
}
