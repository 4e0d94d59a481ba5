// The raster canvas's drawing calls as values. Each verb is one struct: its fields are what the
// call was asked to draw, with the pen it was drawn with; its Extent says where it may paint. The
// raster canvas paints these values, at once or replayed from a kept frame, and TFrameRecord
// compares them; so a verb's paint, its replay and its box all come from the one struct. Plain C++,
// tested without Qt.
#pragma once

#include <cstdint>
#include <variant>

#include "Graphics.h"

/// The image a frame is painted on: device pixels per surface pixel, and its size in device pixels.
struct TDevice {
  double Ratio = 1;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  friend bool operator==(const TDevice&, const TDevice&) = default;
};

/// Where a call may paint, in surface coordinates (pixel centres at half pixels), its pen and the
/// rounding of its edges included; or anywhere on the image.
struct TExtent {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  bool Anywhere = false;
};

/// FillRect: the rectangle painted with the canvas's white brush. It takes no pen, so a fill after
/// another pen is the same call.
struct TFillCall {
  TRect Rect;
  TExtent Extent() const;
  /// Whether it paints every pixel of `device` white, leaving nothing of what was there.
  bool Covers(const TDevice& device) const;
  friend bool operator==(const TFillCall&, const TFillCall&) = default;
};

/// LineTo: the stroke from the current position, or a dot where the two are one.
struct TLineCall {
  TPen Pen;
  TPoint From;
  TPoint To;
  TExtent Extent() const;
  friend bool operator==(const TLineCall&, const TLineCall&) = default;
};

/// Ellipse: the ellipse inscribed between two corners, in the order given.
struct TEllipseCall {
  TPen Pen;
  std::int32_t X1 = 0;
  std::int32_t Y1 = 0;
  std::int32_t X2 = 0;
  std::int32_t Y2 = 0;
  TExtent Extent() const;
  friend bool operator==(const TEllipseCall&, const TEllipseCall&) = default;
};

/// AngleArc of a radius above 0 (one of 0 is a LineTo to the centre): the line from the current
/// position to the arc's first point, and the arc about (X, Y); angles in degrees.
struct TArcCall {
  TPen Pen;
  TPoint From;
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::uint32_t Radius = 0;
  float Start = 0;
  float Sweep = 0;
  TExtent Extent() const;
  /// The angles compare bit for bit, so that a NaN is the same call as itself.
  friend bool operator==(const TArcCall& a, const TArcCall& b);
};

/// One drawing call of any verb.
using TDrawCall = std::variant<TFillCall, TLineCall, TEllipseCall, TArcCall>;

/// The device pixels `call` may touch on `device`, clipped to the image; empty where it lies off
/// it. Three device pixels wider than the extent, for antialiased edges and the dots' sprites.
TRect DeviceBox(const TDrawCall& call, const TDevice& device);

/// Whether a rectangle holds no pixel: its right edge not after its left, or its bottom not below
/// its top.
constexpr bool IsEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
/// Its pixels; 0 when empty.
std::int64_t Area(const TRect& r);
/// The smallest rectangle that holds both; either may be empty.
TRect Joined(const TRect& a, const TRect& b);
/// The pixels both hold; an empty rectangle where they share none.
TRect Intersected(const TRect& a, const TRect& b);
/// Whether they share a pixel.
bool Meet(const TRect& a, const TRect& b);
