#include "DrawCall.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Numeric.h"

namespace {

// Doubles: a box is widened by whole device pixels, so it needs none of the extended precision
// that the geometry is drawn with, and one is worked out for every call of every frame.

// The surface coordinates a call's geometry spans, grown point by point.
class TSpan {
 public:
  TSpan(double x, double y) : left_(x), top_(y), right_(x), bottom_(y) {}
  void Take(double x, double y) {
    left_ = std::min(left_, x);
    top_ = std::min(top_, y);
    right_ = std::max(right_, x);
    bottom_ = std::max(bottom_, y);
  }
  TExtent Widened(double margin) const {
    return TExtent{left_ - margin, top_ - margin, right_ + margin, bottom_ + margin, false};
  }

 private:
  double left_, top_, right_, bottom_;
};

// Half the pen, and a surface pixel for the half-pixel centres and rounding.
double PenMargin(const TPen& pen) { return std::max(pen.Width, std::int32_t{1}) / 2.0 + 1; }

}  // namespace

TExtent TFillCall::Extent() const {
  TSpan span(Rect.Left, Rect.Top);
  span.Take(Rect.Right, Rect.Bottom);
  return span.Widened(1);
}

bool TFillCall::Covers(const TDevice& device) const {
  const long double r = device.Ratio;
  return Rect.Left * r <= 0 && Rect.Top * r <= 0 && Rect.Right * r >= device.Width &&
         Rect.Bottom * r >= device.Height;
}

TExtent TLineCall::Extent() const {
  TSpan span(From.X + 0.5, From.Y + 0.5);
  span.Take(To.X + 0.5, To.Y + 0.5);
  return span.Widened(PenMargin(Pen));
}

TExtent TEllipseCall::Extent() const {
  TSpan span(X1 + 0.5, Y1 + 0.5);
  span.Take(X2 + 0.5, Y2 + 0.5);
  return span.Widened(PenMargin(Pen));
}

TExtent TArcCall::Extent() const {
  // Qt's own path draws an arc of such angles; the whole image may change.
  if (!std::isfinite(Start) || !std::isfinite(Sweep)) return TExtent{0, 0, 0, 0, true};
  constexpr long double kDegree = Pi / 180;
  const double cx = X + 0.5, cy = Y + 0.5, radius = Radius;
  TSpan span(From.X + 0.5, From.Y + 0.5);
  span.Take(cx, cy);
  // The arc's ends and the points due left, up, right and down of the centre that it passes: the
  // chords that stand for it lie inside the circle, the curve of Qt's path a hair outside.
  const double s = Start;
  const double e = s + std::clamp(static_cast<double>(Sweep), -360.0, 360.0);
  const double lo = std::min(s, e), hi = std::max(s, e);
  span.Take(cx + radius * std::cos(s * kDegree), cy - radius * std::sin(s * kDegree));
  span.Take(cx + radius * std::cos(e * kDegree), cy - radius * std::sin(e * kDegree));
  static constexpr int kCos[] = {1, 0, -1, 0};
  static constexpr int kSin[] = {0, 1, 0, -1};
  const double first = std::ceil(lo / 90), last = std::floor(hi / 90);
  for (double k = first; k <= last && k < first + 4; ++k) {
    const auto q = static_cast<std::size_t>(static_cast<std::int64_t>(std::fmod(k, 4) + 4) % 4);
    span.Take(cx + radius * kCos[q], cy - radius * kSin[q]);
  }
  return span.Widened(PenMargin(Pen) + radius / 512);
}

bool operator==(const TArcCall& a, const TArcCall& b) {
  return a.Pen == b.Pen && a.From == b.From && a.X == b.X && a.Y == b.Y && a.Radius == b.Radius &&
         std::bit_cast<std::uint32_t>(a.Start) == std::bit_cast<std::uint32_t>(b.Start) &&
         std::bit_cast<std::uint32_t>(a.Sweep) == std::bit_cast<std::uint32_t>(b.Sweep);
}

TRect DeviceBox(const TDrawCall& call, const TDevice& device) {
  const TRect image{0, 0, device.Width, device.Height};
  const TExtent extent = std::visit([](const auto& c) { return c.Extent(); }, call);
  if (extent.Anywhere) return image;
  // Clipped to just beyond the image in floating point first, since the geometry may lie far
  // beyond the int range.
  const double r = device.Ratio;
  const double w = device.Width, h = device.Height;
  const double x0 = std::clamp(std::floor(extent.Left * r) - 3, -1.0, w + 1);
  const double y0 = std::clamp(std::floor(extent.Top * r) - 3, -1.0, h + 1);
  const double x1 = std::clamp(std::ceil(extent.Right * r) + 3, -1.0, w + 1);
  const double y1 = std::clamp(std::ceil(extent.Bottom * r) + 3, -1.0, h + 1);
  return Intersected(TRect{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                           static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1)},
                     image);
}

std::int64_t Area(const TRect& r) {
  if (IsEmpty(r)) return 0;
  return (std::int64_t{r.Right} - r.Left) * (std::int64_t{r.Bottom} - r.Top);
}

TRect Joined(const TRect& a, const TRect& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

TRect Intersected(const TRect& a, const TRect& b) {
  const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom)};
  return IsEmpty(r) ? TRect{} : r;
}

bool Meet(const TRect& a, const TRect& b) { return !IsEmpty(Intersected(a, b)); }
