// Drawing a figure: segments as lines, arcs and discs, then the handle dots.
//
// Every coordinate, radius and pen width becomes an integer by rounding to nearest with halves to
// even (lrint in the default rounding mode).
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "FigureUnit.h"
#include "Numeric.h"

namespace {

std::int32_t Round(Ext v) { return static_cast<std::int32_t>(std::lrint(v)); }

// Whether v rounds to a value the canvas's 32-bit coordinates can hold.
bool FitsCanvas(Ext v) { return std::fabs(v) < 2147483647.5L; }

// Beyond this radius an arc is drawn as its chord. The arc's angles reach the canvas as float
// degrees, which resolve a direction only to about 5e-7 radians near a full turn, so the arc's
// ends land up to radius x 5e-7 pixels from its vertices: more than half a pixel from here on,
// hundreds of pixels at the radii of the slightest bends a drag can make. Here the arc lies
// within L^2 / 2^23 pixels of its chord (a thirtieth of a pixel for 512 pixels of arc).
constexpr Ext kChordRadius = 1 << 20;

// A stroke from a point to itself: a round dot of the pen's width.
void Dot(TCanvas& canvas, TRealPoint p) {
  const std::int32_t x = Round(p.X);
  const std::int32_t y = Round(p.Y);
  canvas.MoveTo(x, y);
  canvas.LineTo(x, y);
}

}  // namespace

void TFigure::Draw(TCanvas& canvas, float Zoom) const {
  canvas.Pen.Color = Color;
  const TFigureType& type = FigureTypes[TypeIndex];
  for (std::size_t i = 0; i < type.SegmentCount; ++i) {
    DrawSegment(static_cast<std::uint8_t>(i), canvas, Zoom);
  }
}

void TFigure::DrawSegment(std::uint8_t SegmentIndex, TCanvas& canvas, float Zoom) const {
  const TSegmentStruct& seg = FigureTypes[TypeIndex].Segments[SegmentIndex];
  if (seg.Width == 0) return;
  canvas.Pen.Width = Round(Ext{seg.Width} * Scale * Zoom);

  TRealPoint A = Points[seg.StartVertex];
  TRealPoint B = Points[seg.EndVertex];
  if (Zoom != 1) {
    A = {static_cast<double>(Ext{A.X} * Zoom), static_cast<double>(Ext{A.Y} * Zoom)};
    B = {static_cast<double>(Ext{B.X} * Zoom), static_cast<double>(Ext{B.Y} * Zoom)};
  }

  if (seg.Kind == skStroke && Bends[SegmentIndex] == 0) {
    canvas.MoveTo(Round(A.X), Round(A.Y));
    canvas.LineTo(Round(B.X), Round(B.Y));
  } else if (seg.Kind == skStroke) {
    // The arc's centre lies a signed radius away from the start, square to the start direction
    // on the side the segment curves to.
    const Ext a = Angles[SegmentIndex];
    const Ext b = Bends[SegmentIndex];
    const double r = static_cast<double>(Ext{seg.Length} * Scale * Zoom / b);
    const TRealPoint N =
        RealPoint(static_cast<float>(-std::sin(a)), static_cast<float>(std::cos(a)));
    const TRealPoint C = AddPoints(A, ScalePoint(N, static_cast<float>(r)));
    canvas.MoveTo(Round(A.X), Round(A.Y));
    // The centre of a slight bend may also lie beyond what the canvas's coordinates can hold.
    if (std::fabs(Ext{r}) > kChordRadius || !FitsCanvas(C.X) || !FitsCanvas(C.Y)) {
      canvas.LineTo(Round(B.X), Round(B.Y));
      return;
    }
    // AngleArc turns counterclockwise on the screen, the figures' angles clockwise: both angles
    // change sign, and the start is measured from the centre back to the start vertex.
    const float sweep = static_cast<float>(-b * 180 / Pi);
    if (b > 0) {
      AngleArc(canvas.Handle(), Round(C.X), Round(C.Y), static_cast<std::uint32_t>(std::lrint(r)),
               static_cast<float>(90 - a * 180 / Pi), sweep);
    } else {
      AngleArc(canvas.Handle(), Round(C.X), Round(C.Y), static_cast<std::uint32_t>(std::lrint(-r)),
               static_cast<float>(270 - a * 180 / Pi), sweep);
    }
  } else if (seg.Kind == skDisc) {
    // The circle of diameter d midway between the two vertices; the lower right corner goes
    // first.
    const float d = static_cast<float>(Ext{seg.Length} * Scale * Zoom);
    const Ext Sx = Ext{A.X} + B.X;
    const Ext Sy = Ext{A.Y} + B.Y;
    canvas.Ellipse(Round((Sx + d) * 0.5L), Round((Sy + d) * 0.5L), Round((Sx - d) * 0.5L),
                   Round((Sy - d) * 0.5L));
  }
}

void TFigure::DrawHandles(TCanvas& canvas, TColor JointColor, TColor RootHandleColor) const {
  canvas.Pen.Color = RootHandleColor;
  canvas.Pen.Width = Round(RootHandleSize(Scale));
  Dot(canvas, Points[0]);

  // From the last segment down, so that of two overlapping joint dots the lower index is on top.
  canvas.Pen.Color = JointColor;
  const TFigureType& type = FigureTypes[TypeIndex];
  for (std::size_t i = type.SegmentCount; i-- > 0;) {
    const TSegmentStruct& seg = type.Segments[i];
    if (seg.NoHandle != 0) continue;
    canvas.Pen.Width = JointDotWidth(static_cast<std::uint8_t>(i));
    Dot(canvas, Points[seg.EndVertex]);
  }
}

std::int32_t TFigure::JointDotWidth(std::uint8_t SegmentIndex) const {
  return Round(JointHandleSize(FigureTypes[TypeIndex].Segments[SegmentIndex], Scale));
}

float JointHandleSize(const TSegmentStruct& seg, float scale) {
  float w = static_cast<float>(Ext{seg.Width} * scale * 1.6L);
  if (w < 4) w = 4;
  if (w > 10) w = 10;
  return w;
}

Ext RootHandleSize(float scale) {
  // With whole bounds, clamping and rounding come out the same in either order.
  Ext root = 10.0L * scale;
  if (root < 4) root = 4;
  if (root > 10) root = 10;
  return root;
}
