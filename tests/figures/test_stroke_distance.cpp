// How far a point lies from what a figure paints: lines, arcs bent either way, radii from huge to
// tiny, the disc with its inside, and segments of width 0, which are not drawn at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "ForgetsFigureTypes.h"
#include "FigureUnit.h"
#include "StrokeDistance.h"

namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;

class StrokeDistanceOf : public ForgetsFigureTypes<> {
 protected:

  // A figure of one segment of length 50 leaving (100, 100) to the right, with that bend.
  static TFigure OneSegment(std::uint8_t kind, float width, double bend) {
    FigureTypes.assign(1, TFigureType());
    FigureTypes[0].AddSegment(0, kind, 50, width, 0, 0);
    TFigure f;
    f.SetType(0);
    f.Bends[0] = bend;
    f.PlaceAt({100, 100});
    return f;
  }
};

TEST_F(StrokeDistanceOf, EachKindOfSegmentAsItIsDrawn) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    float width;
    double bend;
    TPoint p;
    double distance;
  };
  // Pens 4 wide reach 2 pixels either side of a stroke, the disc's pen of 10 reaches 5 beyond
  // its circle of radius 25 about (125, 100).
  const Case cases[] = {
      {"a line, on it", skStroke, 4, 0, {120, 100}, 0},
      {"a line, 5 beside it", skStroke, 4, 0, {120, 105}, 3},
      {"a line, 5 beyond its round end", skStroke, 4, 0, {155, 100}, 3},
      {"a line of width 0 is not drawn", skStroke, 0, 0, {120, 100}, kNone},
      // Bent clockwise: the arc about (100, 132), radius 32, from (100, 100) to (132, 132).
      {"bent clockwise, on the arc", skStroke, 4, kPi / 2, {123, 109}, 0},
      {"bent clockwise, at the centre", skStroke, 4, kPi / 2, {100, 132}, 30},
      {"bent clockwise, where the other bend runs",
       skStroke,
       4,
       kPi / 2,
       {123, 91},
       std::hypot(23.0, 41.0) - 32 - 2},
      // Bent counterclockwise: about (100, 68), from (100, 100) to (132, 68).
      {"bent counterclockwise, on the arc", skStroke, 4, -kPi / 2, {123, 91}, 0},
      {"bent counterclockwise, past its ends",
       skStroke,
       4,
       -kPi / 2,
       {68, 68},
       std::hypot(32.0, 32.0) - 2},
      // A radius of 5e6 pixels: the arc runs within a thousandth of a pixel of its chord.
      {"a huge radius, 3 off its chord", skStroke, 4, 1e-5, {125, 103}, 1},
      // A radius beyond the canvas's integers: the chord is drawn instead.
      {"a radius beyond 2^31, 3 off its chord", skStroke, 4, 1e-9, {125, 103}, 1},
      // A full turn closes into a circle of radius 8 about (100, 108).
      {"a full turn, at its centre", skStroke, 4, 2 * kPi, {100, 108}, 6},
      {"a full turn, on the circle", skStroke, 4, 2 * kPi, {108, 108}, 0},
      {"a full turn, beyond it", skStroke, 4, 2 * kPi, {100, 125}, 7},
      {"a bent segment of width 0 is not drawn", skStroke, 0, kPi / 2, {123, 109}, kNone},
      {"a disc, its middle", skDisc, 10, 0, {125, 100}, 0},
      {"a disc, just beyond its pen", skDisc, 10, 0, {125, 131}, 1},
      {"a disc, further out", skDisc, 10, 0, {157, 100}, 2},
      {"a disc of width 0 is not drawn", skDisc, 0, 0, {125, 100}, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFigure f = OneSegment(c.kind, c.width, c.bend);
    const double d = StrokeDistance(f, c.p);
    if (c.distance == kNone) {
      EXPECT_EQ(d, kNone);
    } else {
      EXPECT_NEAR(d, c.distance, 1e-3);
    }
  }
}

TEST(StrokeDistance, ThePrimitives) {
  struct Case {
    const char* name;
    double distance, expected;
  };
  const Case cases[] = {
      {"a dot of pen 0 is a pixel wide", DistanceToLine({6, 5}, {5, 5}, {5, 5}, 0), 0.5},
      {"a dot of pen 10", DistanceToLine({5, 12}, {5, 5}, {5, 5}, 10), 2},
      {"an arc of radius 0 is its centre", DistanceToArc({53, 50}, 50, 50, 0, 0, 90, 2), 2},
      {"past an arc's end, the nearer end", DistanceToArc({0, 60}, 50, 50, 10, 90, 90, 2),
       std::hypot(40.0, 10.0) - 1},
      {"a sweep past a full turn is the circle", DistanceToArc({50, 70}, 50, 50, 10, 0, -400, 2),
       9},
      {"a disc's inside", DistanceToDisc({52, 49}, 60, 60, 40, 40, 2), 0},
      {"a disc's corners in either order", DistanceToDisc({50, 64}, 40, 40, 60, 60, 2), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.distance, c.expected, 1e-9);
  }
}

}  // namespace
