// Figure drawing, checked as the calls made on a recording canvas: pen widths, rounding, the arc's
// centre and angles, the disc's corners, zoom, handle sizes and the order of everything.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

#include "BuiltinTypes.h"
#include "FigureUnit.h"
#include "RecordingCanvas.h"
#include "StartupScene.h"

namespace {

constexpr double kPi = std::numbers::pi;
// The bytes run blue, green, red from the top, so 0x0088FF is red FF, green 88, blue 00. Read as
// RGB it would be a blue. kBlue below follows the same order.
constexpr TColor kOrange = 0x0088FF;  // the root handles' colour in the window

using Calls = std::vector<TCanvasCall>;

TPen PenOf(TColor color, std::int32_t width) { return TPen{color, width}; }

// A dot as DrawHandles paints it: a stroke from the point to itself.
void AddDot(Calls& calls, TPoint p, TPen pen) {
  // Each dot adds two calls, so a figure with a root and one joint records four: 0 and 1 for the
  // root, 2 and 3 for the joint. The tests further down index the calls by this.
  calls.push_back(MoveToCall(p.X, p.Y, pen));
  calls.push_back(LineToCall(p.X, p.Y, pen));
}

// One segment from A to B, the only segment of the only type in FigureTypes. The pose is written
// directly: drawing reads Points, Angles and Bends and computes no positions of its own.
struct OneSegment {
  // The cases set these fields with designated initializers, which must follow the order of
  // declaration, so moving a field here breaks them.
  std::uint8_t kind = skStroke;
  float width = 1;
  float length = 20;
  // The default corners lie on halves on purpose: rounded half to even, (10.5, 20.5) gives (10,
  // 20) and 30.5 gives 30. Rounding halves up would give 11, 21 and 31 and fail the cases.
  TRealPoint A{10.5, 20.5};
  TRealPoint B{30.5, 20.5};
  double angle = 0;
  double bend = 0;
  float scale = 1;
  std::uint8_t noHandle = 0;

  // Replaces the global FigureTypes, so a figure made by an earlier call has its type 0 changed
  // under it; each test finishes with one figure before it makes the next. The type goes in before
  // SetType(0) refers to it, and the pose is assigned after SetType so that it is what drawing
  // reads. EndVertex 1 is B's index in Points.
  TFigure Make() const {
    TFigureType type;
    type.SetSegmentCount(1);
    TSegmentStruct& seg = type.Segments[0];
    seg.EndVertex = 1;
    seg.Kind = kind;
    seg.Width = width;
    seg.Length = length;
    seg.NoHandle = noHandle;
    FigureTypes.clear();
    FigureTypes.push_back(type);
    TFigure f;
    f.SetType(0);
    f.Scale = scale;
    f.Points = {A, B};
    f.Angles = {angle};
    f.Bends = {bend};
    return f;
  }
};

TEST(Draw, OneSegmentCalls) {
  constexpr TColor kBlue = 0xFF0000;
  // A width that no case sets and a colour other than the figure's: a 7 left afterwards shows that
  // Draw never touched the width, and blue in the recorded calls shows that it took the figure's
  // colour.
  const TPen before = PenOf(clRed, 7);
  struct Case {
    const char* name;
    OneSegment seg;
    float zoom;
    Calls expected;
    std::int32_t penWidthAfter;
  };
  // Together the cases fix the order of Draw's decisions. Width is compared with 0 before it is
  // rounded, so 0.25 still draws, with pen width 0. The pen's width is set before the kind is
  // looked at, so kind 7 leaves 3 behind. The radius is length / bend: 50 / 1e-8 = 5e9 passes
  // 2^31, and 50 / 1e-5 = 5e6 passes 2^20. A disc has the line from A to B as its diameter: from y
  // 100.5 to 120.5 its centre is (100.5, 110.5) and its radius 10.
  const Case cases[] = {
      {"straight: one line between the rounded vertices",
       {.width = 1},
       1,
       {MoveToCall(10, 20, PenOf(kBlue, 1)), LineToCall(30, 20, PenOf(kBlue, 1))},
       1},
      {"width 0 draws nothing and leaves the pen's width", {.width = 0}, 1, {}, 7},
      {"width 2.5 rounds half to even, to 2",
       {.width = 2.5f},
       1,
       {MoveToCall(10, 20, PenOf(kBlue, 2)), LineToCall(30, 20, PenOf(kBlue, 2))},
       2},
      {"width 3.5 rounds half to even, to 4",
       {.width = 3.5f},
       1,
       {MoveToCall(10, 20, PenOf(kBlue, 4)), LineToCall(30, 20, PenOf(kBlue, 4))},
       4},
      {"a width that rounds to 0 is still drawn",
       {.width = 0.25f},
       1,
       {MoveToCall(10, 20, PenOf(kBlue, 0)), LineToCall(30, 20, PenOf(kBlue, 0))},
       0},
      {"width scales with Scale: 14 at 1.4 is 19.6, drawn 20",
       {.width = 14, .scale = 1.4f},
       1,
       {MoveToCall(10, 20, PenOf(kBlue, 20)), LineToCall(30, 20, PenOf(kBlue, 20))},
       20},
      {"zoom 2 doubles coordinates and width about the origin",
       {.width = 3, .A = {10, 20}, .B = {30, 20}},
       2,
       {MoveToCall(20, 40, PenOf(kBlue, 6)), LineToCall(60, 40, PenOf(kBlue, 6))},
       6},
      {"a bend whose radius passes 2^31 pixels is drawn as its chord",
       {.width = 1, .length = 50, .A = {100, 100}, .B = {150, 100.0000001}, .bend = 1e-8},
       1,
       {MoveToCall(100, 100, PenOf(kBlue, 1)), LineToCall(150, 100, PenOf(kBlue, 1))},
       1},
      // Radius 5e6: drawn as an arc, its float angles would put its end pixels away from B.
      {"a bend whose radius passes 2^20 pixels is drawn as its chord",
       {.width = 1, .length = 50, .A = {100, 100}, .B = {150, 100.00025}, .bend = 1e-5},
       1,
       {MoveToCall(100, 100, PenOf(kBlue, 1)), LineToCall(150, 100, PenOf(kBlue, 1))},
       1},
      {"an unknown kind draws nothing but sets the pen's width", {.kind = 7, .width = 3}, 1, {}, 3},
      {"disc: the halves 110.5, 120.5, 90.5, 100.5 round to even, lower right corner first",
       {.kind = skDisc, .width = 2, .length = 20, .A = {100.5, 100.5}, .B = {100.5, 120.5}},
       1,
       {EllipseCall(110, 120, 90, 100, PenOf(kBlue, 2))},
       2},
      {"disc: the bend is not consulted",
       {.kind = skDisc,
        .width = 2,
        .length = 20,
        .A = {100.5, 100.5},
        .B = {100.5, 120.5},
        .bend = 1},
       1,
       {EllipseCall(110, 120, 90, 100, PenOf(kBlue, 2))},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFigure f = c.seg.Make();
    f.Color = kBlue;
    TRecordingCanvas canvas;
    canvas.Pen = before;
    f.Draw(canvas, c.zoom);
    EXPECT_EQ(canvas.Calls, c.expected);
    EXPECT_EQ(canvas.Pen.Width, c.penWidthAfter);
  }
}

// The centre lies square to the segment's direction at the start, length / bend away. For angle 0
// and bend pi/2 that is 50 / 1.5708 = 31.831 px below (100, 100). Angles passed to AngleArc are
// degrees counterclockwise while y grows downwards, hence a start of 90 (straight up from the
// centre) and a sweep of -90 for a positive bend. A negative bend puts the centre above, so the
// start becomes 270.
TEST(Draw, ArcCentreRadiusAndAngles) {
  struct Case {
    const char* name;
    double angle, bend;
    float zoom;
    TCanvasCall arc;  // its pen is not compared here
    TPoint penPos;    // the arc's last point
  };
  const Case cases[] = {
      // Unrounded centre (100, 131.831), radius 31.831.
      {"positive bend curves clockwise",
       0,
       kPi / 2,
       1,
       AngleArcCall(100, 132, 32, 90, -90),
       {132, 132}},
      {"negative bend curves counterclockwise",
       0,
       -kPi / 2,
       1,
       AngleArcCall(100, 68, 32, 270, 90),
       {132, 68}},
      {"half circle from a segment pointing down",
       kPi / 2,
       kPi,
       1,
       AngleArcCall(84, 100, 16, 0, -180),
       {68, 100}},
      {"zoom 2 doubles centre and radius",
       0,
       kPi / 2,
       2,
       AngleArcCall(200, 264, 64, 90, -90),
       {264, 264}},
      {"the slightest bend still drawn as an arc: radius 2^20",
       0,
       50.0 / (1 << 20),
       1,
       AngleArcCall(100, 1048676, 1048576, 90, static_cast<float>(-50.0 / (1 << 20) * 180 / kPi)),
       {150, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // B keeps its default (30.5, 20.5), far from where any of these arcs ends, so the expected
    // calls can come only from A, the angle, the bend and the length.
    OneSegment seg{.width = 1, .length = 50, .A = {100, 100}, .angle = c.angle, .bend = c.bend};
    const TFigure f = seg.Make();
    TRecordingCanvas canvas;
    f.Draw(canvas, c.zoom);
    // Stops here if a call is missing, since both calls are indexed below.
    ASSERT_EQ(canvas.Calls.size(), 2u);
    const TPoint start{static_cast<std::int32_t>(100 * c.zoom),
                       static_cast<std::int32_t>(100 * c.zoom)};
    const TPen zoomedPen = PenOf(clBlack, static_cast<std::int32_t>(c.zoom));
    EXPECT_EQ(canvas.Calls[0], MoveToCall(start.X, start.Y, zoomedPen));
    const TCanvasCall& arc = canvas.Calls[1];
    EXPECT_EQ(arc.Kind, TCallKind::AngleArc);
    EXPECT_EQ(arc.Pen, zoomedPen);
    EXPECT_EQ(arc.X1, c.arc.X1);
    EXPECT_EQ(arc.Y1, c.arc.Y1);
    EXPECT_EQ(arc.Radius, c.arc.Radius);
    // pi/2 as a double lies 6e-17 below pi/2, so 90 - a * 180 / pi is a few 1e-15 degrees, not 0.
    EXPECT_NEAR(arc.StartAngle, c.arc.StartAngle, 1e-12);
    // Compared exactly, as the start angle is in effect too, except near 0: floats near 90 are
    // about 8e-6 apart, so a tolerance of 1e-12 admits no neighbour.
    EXPECT_EQ(arc.SweepAngle, c.arc.SweepAngle);
    EXPECT_EQ(canvas.PenPos(), c.penPos);
    // The arc begins on the start vertex and ends next to the vertex SegmentEnd puts at its end.
    const TPoint first = AngleArcEnd(arc.X1, arc.Y1, arc.Radius, arc.StartAngle, 0);
    // AngleArc first draws a line from the pen to the arc's beginning, so a mismatch would show as
    // a stray stroke. Centre and radius are rounded separately; here 131.831 and 31.831 both go
    // up, and 132 - 32 is 100 again.
    EXPECT_EQ(first, start);
    const TRealPoint end =
        SegmentEnd({100.0 * c.zoom, 100.0 * c.zoom}, c.angle, c.bend, 50.0 * c.zoom);
    // One pixel of slack covers the rounded centre and radius: in the first case the arc ends at
    // (132, 132), while SegmentEnd gives (131.831, 131.831).
    EXPECT_LE(std::abs(c.penPos.X - end.X), 1.0);
    EXPECT_LE(std::abs(c.penPos.Y - end.Y), 1.0);
  }
}

TEST(Draw, ArcAnglesAreTheFloatsNearestTheDegrees) {
  // 90 - 0.5 x 180 / pi = 61.35211024...; -1.25 x 180 / pi = -71.61972439... A pi of single
  // precision would give a sweep of -71.6197205.
  OneSegment seg{.width = 1, .length = 50, .A = {100, 100}, .angle = 0.5, .bend = 1.25};
  TRecordingCanvas canvas;
  seg.Make().Draw(canvas, 1);
  ASSERT_EQ(canvas.Calls.size(), 2u);
  EXPECT_EQ(canvas.Calls[1].StartAngle, 61.3521118f);
  // The exact value lies almost midway between two floats, -71.6197281 and -71.6197205, so only an
  // exact comparison tells the right one from its neighbour.
  EXPECT_EQ(canvas.Calls[1].SweepAngle, -71.6197281f);
  EXPECT_EQ(canvas.Calls[1].Radius, 40u);
}

using StartupDraw = StartupScene;

TEST_F(StartupDraw, ManikinSegmentsInIndexOrder) {
  const TPen limb = PenOf(clBlack, 20);  // 14 x 1.4 = 19.6
  auto line = [&](std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    return Calls{MoveToCall(x1, y1, limb), LineToCall(x2, y2, limb)};
  };
  // Order matters to the picture: the head's disc spans y 34 to 62, back over the upper part of
  // the neck, and so is painted on top of it. Each line has its own MoveTo, even where the pen
  // already stands on its start, as for the neck after the torso.
  Calls expected;
  for (const Calls& part : {
           line(170, 170, 170, 80),                                   // torso
           line(170, 80, 170, 34),                                    // neck
           Calls{EllipseCall(184, 62, 156, 34, PenOf(clBlack, 28))},  // head
           line(170, 80, 132, 118), line(170, 80, 208, 118),          // upper arms
           line(132, 118, 104, 167), line(208, 118, 236, 167),        // forearms
           line(170, 170, 143, 235), line(170, 170, 197, 235),        // thighs
           line(143, 235, 116, 299), line(197, 235, 224, 299),        // lower legs
       }) {
    expected.insert(expected.end(), part.begin(), part.end());
  }
  TRecordingCanvas canvas;
  manikin.Draw(canvas, 1);
  EXPECT_EQ(canvas.Calls, expected);
}

TEST_F(StartupDraw, EveryHandleIsTenWideRootFirstThenJointsFromTheLastSegment) {
  // Chain joints 6 x 1.6 = 9.6 round to 10; manikin joints 31.36 clamp to 10; roots 10 and 14.
  const TPen root = PenOf(kOrange, 10);
  const TPen joint = PenOf(clRed, 10);
  Calls manikinDots;
  AddDot(manikinDots, {170, 170}, root);
  // Segments 10 down to 0; the head's end (vertex 3, segment 2) has no handle.
  for (TPoint v :
       {TPoint{224, 299}, TPoint{116, 299}, TPoint{197, 235}, TPoint{143, 235}, TPoint{236, 167},
        TPoint{104, 167}, TPoint{208, 118}, TPoint{132, 118}, TPoint{170, 34}, TPoint{170, 80}}) {
    AddDot(manikinDots, v, joint);
  }
  Calls chainDots;
  AddDot(chainDots, {10, 310}, root);
  // The chain's joints lie 53 px apart from the root at 10: 10 + 6 x 53 = 328 down to 10 + 53 =
  // 63.
  for (std::int32_t x : {328, 275, 222, 169, 116, 63}) AddDot(chainDots, {x, 310}, joint);

  TRecordingCanvas canvas;
  manikin.DrawHandles(canvas, clRed, kOrange);
  EXPECT_EQ(canvas.Calls, manikinDots);
  // The recording canvas adds to Calls, so the manikin's dots must go before the chain is
  // compared.
  canvas.Calls.clear();
  chain.DrawHandles(canvas, clRed, kOrange);
  EXPECT_EQ(canvas.Calls, chainDots);
}

// Neither method restores the pen, so whatever is drawn next on the same canvas inherits it. Draw
// ends on the last segment's end, at x 328; DrawHandles runs the other way and ends on segment
// 0's, at x 63.
TEST_F(StartupDraw, DrawLeavesThePenAndPositionOnTheLastThingDrawn) {
  TRecordingCanvas canvas;
  chain.Draw(canvas, 1);
  EXPECT_EQ(canvas.Pen.Width, 6);
  EXPECT_EQ(canvas.PenPos(), (TPoint{328, 310}));
  chain.DrawHandles(canvas, clRed, kOrange);
  EXPECT_EQ(canvas.Pen.Color, clRed);
  EXPECT_EQ(canvas.PenPos(), (TPoint{63, 310}));
}

// A joint's dot is width x scale x 1.6, held between 4 and 10. For width 2.8125 that is 4.5, which
// is inside the range and rounds to the even 4; 3.4375 gives 5.5 and rounds to 6.
TEST(DrawHandles, JointDotsClampBeforeTheyRound) {
  struct Case {
    const char* name;
    float width;
    float scale;
    std::int32_t dot;
  };
  const Case cases[] = {
      {"1.6 is raised to 4", 1, 1, 4},
      {"4.5 rounds to even, 4", 2.8125f, 1, 4},
      {"5.5 rounds to even, 6", 3.4375f, 1, 6},
      {"a segment of width 0 still gets a dot", 0, 1, 4},
      {"9.6 rounds to 10", 6, 1, 10},
      {"31.36 is lowered to 10", 14, 1.4f, 10},
      {"the dot scales: 5 x 0.5 x 1.6 = 4", 5, 0.5f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFigure f = OneSegment{.width = c.width, .scale = c.scale}.Make();
    TRecordingCanvas canvas;
    f.DrawHandles(canvas, clRed, kOrange);
    ASSERT_EQ(canvas.Calls.size(), 4u);
    // The root's dot comes first, so call 3 is the line that ends the joint's dot.
    EXPECT_EQ(canvas.Calls[3], LineToCall(30, 20, PenOf(clRed, c.dot)));
  }
}

// The root's dot is 10 x scale whatever the segment's width, with the same limits of 4 and 10:
// scale 0.75 gives 7.5, rounded to 8, and 0.25 gives 2.5, rounded to 2 and then raised to 4.
TEST(DrawHandles, RootDotRoundsThenClamps) {
  struct Case {
    const char* name;
    float scale;
    std::int32_t dot;
  };
  const Case cases[] = {
      {"2.5 rounds to 2, raised to 4", 0.25f, 4},
      {"7.5 rounds to even, 8", 0.75f, 8},
      {"6.25 rounds to 6", 0.625f, 6},
      {"14 is lowered to 10", 1.4f, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFigure f = OneSegment{.scale = c.scale}.Make();
    TRecordingCanvas canvas;
    f.DrawHandles(canvas, clRed, kOrange);
    ASSERT_GE(canvas.Calls.size(), 2u);
    EXPECT_EQ(canvas.Calls[0], MoveToCall(10, 20, PenOf(kOrange, c.dot)));
    EXPECT_EQ(canvas.Calls[1], LineToCall(10, 20, PenOf(kOrange, c.dot)));
  }
}

TEST(DrawHandles, ASegmentWithoutHandleGetsNoDot) {
  const TFigure f = OneSegment{.noHandle = 1}.Make();
  TRecordingCanvas canvas;
  f.DrawHandles(canvas, clRed, kOrange);
  Calls rootOnly;
  // The root's dot does not depend on NoHandle, which belongs to a segment and covers only the dot
  // at its end.
  AddDot(rootOnly, {10, 20}, PenOf(kOrange, 10));
  EXPECT_EQ(canvas.Calls, rootOnly);
}

TEST(DrawHandles, IgnoresZoomAndBendsAndSitsOnThePoints) {
  // Handles lie where the hit test looks: on Points, whatever the segment's shape.
  const TFigure f = OneSegment{.A = {10.5, 21.5}, .B = {41.7, 9.2}, .bend = 2}.Make();
  TRecordingCanvas canvas;
  f.DrawHandles(canvas, clRed, kOrange);
  ASSERT_EQ(canvas.Calls.size(), 4u);
  // B is about 33.5 px from A although the length is 20, and the bend is 2, so a position worked
  // out from the pose would miss it. The expected dots are the stored points, rounded: 21.5 to the
  // even 22, 41.7 to 42 and 9.2 to 9.
  EXPECT_EQ(canvas.Calls[1], LineToCall(10, 22, PenOf(kOrange, 10)));
  EXPECT_EQ(canvas.Calls[3], LineToCall(42, 9, PenOf(clRed, 4)));
}

}  // namespace
