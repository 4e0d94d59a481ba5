// Handle dragging: turning and bending a segment, carrying its subtree, and the readout.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "FigureUnit.h"
#include "Forms.h"
#include "Keyboard.h"
#include "Numeric.h"
#include "SysUtils.h"

namespace {

// A pointer closer than this to the line along the segment leaves it straight.
constexpr Ext kStraightDistance = 0.001L;
// A drag that began on a bent segment straightens it below this bend, unless Shift is held.
constexpr Ext kSnapBend = 5 * Pi / 180;

// Two numbers of the readout and the " , " between them.
constexpr std::size_t kReadoutCapacity = 2 * kFloatTextCapacity + 3;
using TReadoutText = std::array<char, kReadoutCapacity>;

// Whether this drag bends rather than turns: a stroke with a bend key held.
bool BendChosen(const TSegmentStruct& seg) { return seg.Kind == skStroke && BendKeyHeld(); }

// The arc length of seg at the figure's scale, exact: two singles multiply exactly into a double.
// Only the forward pass rounds it to single.
double ScaledLength(const TSegmentStruct& seg, float scale) {
  return static_cast<double>(seg.Length) * scale;
}

// The bend that makes an arc of the segment's direction a at P, of any length, end on the ray from
// P through the pointer: twice the signed angle from the direction to the chord, computed from the
// circle that touches the direction at P and passes through the pointer.
double BendTowards(TRealPoint P, double a, TRealPoint mousePoint) {
  const Ext cosA = std::cos(Ext{a});
  const Ext sinA = std::sin(Ext{a});
  const TRealPoint D = RealPoint(static_cast<float>(cosA), static_cast<float>(sinA));
  const TRealPoint N = RealPoint(static_cast<float>(-sinA), static_cast<float>(cosA));
  const TRealPoint C = SubPoints(mousePoint, P);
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

// bend, or 0 when a drag that began on a bent segment brings it within the snap of straight and
// Shift is up.
double SnappedBend(double bend, bool wasBent) {
  if (wasBent && std::fabs(Ext{bend}) < kSnapBend && !KeyHeld(VK_SHIFT)) return 0;
  return bend;
}

// The change of direction that turns the segment about P until it points at the pointer. A bent
// segment turns as a rigid arc, so what must point at the pointer is its chord, to its end E.
double TurnDelta(TRealPoint P, double angle, double bend, TRealPoint E, TRealPoint mousePoint) {
  const double from = bend == 0 ? angle : DirectionTo(P, E);
  return static_cast<double>(Ext{DirectionTo(P, mousePoint)} - from);
}

// angle less the whole turns that take it into [-pi, pi]; unchanged when it is already there.
//
// The wrap keeps the readout of the dragged segment within a turn; the children still turn by the
// unwrapped delta, which puts them in the same places. One turn is all it takes unless the segment
// is bent and its angle drifted by whole turns while it hung below another (TurnSubtree never
// wraps): turning it by its chord keeps that drift, so every whole turn comes off at once. For a
// single turn this is the same subtraction, to the bit.
double WrapToOneTurn(double angle) {
  if (std::fabs(Ext{angle}) > Pi) {
    const Ext turns = std::max(1.0L, std::floor((std::fabs(Ext{angle}) + Pi) / (2 * Pi)));
    return static_cast<double>(Ext{angle} - 2 * Pi * turns * (angle > 0 ? 1 : -1));
  }
  return angle;
}

// radians in degrees, kept in extended precision for the number format to round.
Ext Degrees(double radians) { return Ext{radians} * 180 / Pi; }

// The readout of a segment's angle and bend, "-45 , 0": each in degrees to three significant
// digits, written into `text`. Three digits make each number a dozen bytes at most, so the readout
// also fits the caption's reserved room and a move allocates nothing.
std::string_view Readout(TReadoutText& text, double angle, double bend) {
  TFloatText angleText;
  TFloatText bendText;
  const std::string_view parts[] = {FloatToText(angleText, Degrees(angle), 3, 0), " , ",
                                    FloatToText(bendText, Degrees(bend), 3, 0)};
  std::size_t length = 0;
  for (const std::string_view part : parts) length += part.copy(&text[length], part.size());
  return {text.data(), length};
}

// Turns every segment that starts at vertex v, and what hangs below it, by delta.
void TurnChildren(TFigure& figure, const TVertexStruct& v, double delta) {
  for (std::size_t i = 0; i < v.ChildCount; ++i) figure.TurnSubtree(v.Children[i], delta);
}

}  // namespace

bool BendKeyHeld() { return KeyHeld(VK_CAPITAL) || KeyHeld(VK_B_PLACE); }

void ShowReadout(double angle, double bend) {
  if (TCustomForm* form = MainForm()) {
    TReadoutText text;
    form->SetCaption(Readout(text, angle, bend));
  }
}

void TFigure::DragHandle(std::uint8_t SegmentIndex, TRealPoint MousePoint, bool WasBent) {
  const TFigureType& type = FigureTypes[TypeIndex];
  const TSegmentStruct& seg = type.Segments[SegmentIndex];
  const TRealPoint P = Points[seg.StartVertex];
  double& angle = Angles[SegmentIndex];
  double& bend = Bends[SegmentIndex];

  // The change of direction at the segment's end, by which everything below it turns.
  double delta;
  if (BendChosen(seg)) {
    const double newBend = SnappedBend(BendTowards(P, angle, MousePoint), WasBent);
    delta = static_cast<double>(Ext{newBend} - bend);
    bend = newBend;
  } else {
    delta = TurnDelta(P, angle, bend, Points[seg.EndVertex], MousePoint);
    angle = WrapToOneTurn(static_cast<double>(Ext{angle} + delta));
  }

  ShowReadout(angle, bend);

  Points[seg.EndVertex] = SegmentEnd(P, angle, bend, ScaledLength(seg, Scale));
  TurnChildren(*this, type.Vertices[seg.EndVertex], delta);
}

void TFigure::TurnSubtreeBefore(std::uint8_t SegmentIndex, double DeltaAngle, std::uint8_t Later) {
  const TFigureType& type = FigureTypes[TypeIndex];
  const TSegmentStruct& seg = type.Segments[SegmentIndex];
  Angles[SegmentIndex] = static_cast<double>(Ext{Angles[SegmentIndex]} + DeltaAngle);
  if (SegmentIndex != Later) {
    Points[seg.EndVertex] = SegmentEnd(Points[seg.StartVertex], Angles[SegmentIndex],
                                       Bends[SegmentIndex], ScaledLength(seg, Scale));
  }
  const TVertexStruct& v = type.Vertices[seg.EndVertex];
  for (std::size_t i = 0; i < v.ChildCount; ++i) {
    // Everything below Later is Later's part too.
    TurnSubtreeBefore(v.Children[i], DeltaAngle, SegmentIndex == Later ? v.Children[i] : Later);
  }
}

void TFigure::TurnSubtree(std::uint8_t SegmentIndex, double DeltaAngle) {
  const TFigureType& type = FigureTypes[TypeIndex];
  const TSegmentStruct& seg = type.Segments[SegmentIndex];
  Angles[SegmentIndex] = static_cast<double>(Ext{Angles[SegmentIndex]} + DeltaAngle);
  Points[seg.EndVertex] = SegmentEnd(Points[seg.StartVertex], Angles[SegmentIndex],
                                     Bends[SegmentIndex], ScaledLength(seg, Scale));
  TurnChildren(*this, type.Vertices[seg.EndVertex], DeltaAngle);
}
