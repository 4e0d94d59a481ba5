// Handle dragging: turning and bending a segment, carrying its subtree, and the readout.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "FigureUnit.h"
#include "Forms.h"
#include "Keyboard.h"
#include "SysUtils.h"

namespace {

using Ext = long double;

// A pointer closer than this to the line along the segment leaves it straight.
constexpr Ext kStraightDistance = 0.001L;
// A drag that began on a bent segment straightens it below this bend, unless Shift is held.
constexpr Ext kSnapBend = 5 * Pi / 180;

bool KeyHeld(int virtualKey) { return (GetKeyState(virtualKey) & 0x80) != 0; }

// The bend that makes an arc of the segment's direction a at P, of any length, end on the ray from
// P through the pointer: twice the signed angle from the direction to the chord, computed from the
// circle that touches the direction at P and passes through the pointer.
double BendTowards(TRealPoint P, double a, TRealPoint MousePoint) {
  const Ext cos_a = std::cos(Ext{a});
  const Ext sin_a = std::sin(Ext{a});
  const TRealPoint D = RealPoint(static_cast<float>(cos_a), static_cast<float>(sin_a));
  const TRealPoint N = RealPoint(static_cast<float>(-sin_a), static_cast<float>(cos_a));
  const TRealPoint C = SubPoints(MousePoint, P);
  const float h = DotProduct(N, C);
  if (std::fabs(Ext{h}) <= kStraightDistance) return 0;
  const float c2 = DotProduct(C, C);
  const float r = static_cast<float>(Ext{c2} / (2 * Ext{h}));
  // Square to the direction the rounded D, h and r can carry q a few parts in ten million below
  // -1, where the arc cosine has no value; that pointer is a half circle away.
  const Ext q = std::max(1 - Ext{c2} / (2 * Ext{r} * r), -1.0L);
  Ext theta = std::acos(q);
  if (DotProduct(D, C) < 0) theta = 2 * Pi - theta;
  if (h < 0) theta = -theta;
  return static_cast<double>(theta);
}

// Appends the readout of one angle, in degrees, to the caption being built.
char* PutDegrees(char* out, double radians) {
  TFloatText text;
  const std::string_view s = FloatToText(text, Ext{radians} * 180 / Pi, 3, 0);
  return std::copy(s.begin(), s.end(), out);
}

}  // namespace

void ShowReadout(double angle, double bend) {
  // "-45 , 0". Three significant digits make each number a dozen bytes at most, so the text fits
  // the caption's reserved room and a move allocates nothing.
  if (TCustomForm* form = MainForm()) {
    char caption[2 * FloatTextCapacity + 3];
    char* end = PutDegrees(caption, angle);
    end = std::copy_n(" , ", 3, end);
    end = PutDegrees(end, bend);
    form->SetCaption(std::string_view(caption, static_cast<std::size_t>(end - caption)));
  }
}

void TFigure::DragHandle(std::uint8_t SegmentIndex, TRealPoint MousePoint, bool WasBent) {
  const TFigureType& type = FigureTypes[TypeIndex];
  const TSegmentStruct& seg = type.Segments[SegmentIndex];
  const TRealPoint P = Points[seg.StartVertex];
  // Two singles multiply exactly into a double; only the forward pass rounds this to single.
  const double L = static_cast<double>(seg.Length) * Scale;
  double& angle = Angles[SegmentIndex];
  double& bend = Bends[SegmentIndex];
  double delta;

  if (seg.Kind == skStroke && KeyHeld(VK_CAPITAL)) {
    double newBend = BendTowards(P, angle, MousePoint);
    if (WasBent && std::fabs(Ext{newBend}) < kSnapBend && !KeyHeld(VK_SHIFT)) newBend = 0;
    delta = static_cast<double>(Ext{newBend} - bend);
    bend = newBend;
  } else {
    // A bent segment turns as a rigid arc, so what must point at the pointer is its chord.
    const double from = bend == 0 ? angle : DirectionTo(P, Points[seg.EndVertex]);
    delta = static_cast<double>(Ext{DirectionTo(P, MousePoint)} - from);
    angle = static_cast<double>(Ext{angle} + delta);
    // The wrap keeps the readout of the dragged segment within a turn; the children still turn by
    // the unwrapped delta, which puts them in the same places. One turn is all it takes unless
    // the segment is bent and its angle drifted by whole turns while it hung below another
    // (TurnSubtree never wraps): turning it by its chord keeps that drift, so take off every
    // whole turn at once. For a single turn this is the same subtraction, to the bit.
    if (std::fabs(Ext{angle}) > Pi) {
      const Ext turns = std::max(1.0L, std::floor((std::fabs(Ext{angle}) + Pi) / (2 * Pi)));
      angle = static_cast<double>(Ext{angle} - 2 * Pi * turns * (angle > 0 ? 1 : -1));
    }
  }

  ShowReadout(angle, bend);

  Points[seg.EndVertex] = SegmentEnd(P, angle, bend, L);
  const TVertexStruct& end = type.Vertices[seg.EndVertex];
  for (std::size_t i = 0; i < end.ChildCount; ++i) TurnSubtree(end.Children[i], delta);
}

void TFigure::TurnSubtree(std::uint8_t SegmentIndex, double DeltaAngle) {
  const TFigureType& type = FigureTypes[TypeIndex];
  const TSegmentStruct& seg = type.Segments[SegmentIndex];
  Angles[SegmentIndex] = static_cast<double>(Ext{Angles[SegmentIndex]} + DeltaAngle);
  Points[seg.EndVertex] = SegmentEnd(Points[seg.StartVertex], Angles[SegmentIndex],
                                     Bends[SegmentIndex], static_cast<double>(seg.Length) * Scale);
  const TVertexStruct& end = type.Vertices[seg.EndVertex];
  for (std::size_t i = 0; i < end.ChildCount; ++i) TurnSubtree(end.Children[i], DeltaAngle);
}
