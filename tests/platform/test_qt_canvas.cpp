// The raster canvas, checked on the pixels of its image: pen widths, arcs and their ends, the
// ellipse's fill and outline, FillRect and the device pixel ratio; dots and line ends are measured
// at every ratio in test_dense_canvas.cpp. Every test that draws runs with antialiasing on and
// off; the contract must hold in both.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>
#include <numbers>

#include "FigureUnit.h"
#include "Pixels.h"
#include "QtCanvas.h"

namespace {

constexpr int kSize = 100;

class QtCanvas : public testing::TestWithParam<bool> {
 protected:
  QtCanvas() { canvas_.SetAntialiasing(GetParam()); }

  // A stroke from a point to itself, the way handles are drawn.
  void Dot(int x, int y, int width) {
    canvas_.Pen.Width = width;
    canvas_.MoveTo(x, y);
    canvas_.LineTo(x, y);
  }

  // A black band over the whole width, rows `top` to `top + height - 1`, so that white paint
  // shows.
  void BlackBand(int top, int height) {
    canvas_.Pen = TPen{clBlack, 1};
    for (int y = top; y < top + height; ++y) {
      canvas_.MoveTo(0, y);
      canvas_.LineTo(kSize - 1, y);
    }
  }

  TBitmapCanvas canvas_{kSize, kSize};
};

INSTANTIATE_TEST_SUITE_P(, QtCanvas, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return info.param ? "Antialiased" : "Aliased";
});

TEST_P(QtCanvas, PenOfWidthZeroOrOneCoversOnePixel) {
  for (const int width : {0, 1}) {
    SCOPED_TRACE(width);
    TBitmapCanvas c(kSize, kSize);
    c.SetAntialiasing(GetParam());
    c.Pen.Width = width;
    c.MoveTo(20, 10);
    c.LineTo(20, 40);
    c.MoveTo(30, 60);
    c.LineTo(70, 60);
    const QImage& image = c.Finish();
    for (int y = 10; y <= 40; ++y) {
      EXPECT_EQ(ColorAt(image, 20, y), clBlack) << "y " << y;
      EXPECT_EQ(ColorAt(image, 19, y), clWhite) << "y " << y;
      EXPECT_EQ(ColorAt(image, 21, y), clWhite) << "y " << y;
    }
    for (int x = 30; x <= 70; ++x) {
      EXPECT_EQ(ColorAt(image, x, 60), clBlack) << "x " << x;
      EXPECT_EQ(ColorAt(image, x, 59), clWhite) << "x " << x;
      EXPECT_EQ(ColorAt(image, x, 61), clWhite) << "x " << x;
    }
  }
}

// A stroke end: the point and the direction the stroke travels there, away from the stroke for
// its first point and onwards for its last.
struct End {
  int x, y, dx, dy;
};

TEST_P(QtCanvas, ArcsHaveRoundEnds) {
  // Centre (50, 50), radius 30, from 0 degrees a quarter turn counter-clockwise on the screen,
  // from (80, 50) up to (50, 20).
  const End first{80, 50, 0, 1}, last{50, 20, -1, 0};
  constexpr int kWidth = 12;  // round ends reach 6 pixels past the end point
  TBitmapCanvas c(kSize, kSize);
  c.SetAntialiasing(GetParam());
  c.Pen.Width = kWidth;
  c.MoveTo(first.x, first.y);
  AngleArc(c.Handle(), 50, 50, 30, 0, 90);
  const QImage& image = c.Finish();
  for (const End& e : {first, last}) {
    SCOPED_TRACE(testing::Message() << "end " << e.x << ", " << e.y);
    // Five pixels out along the stroke: inside a round end, as in a square one.
    EXPECT_TRUE(Inked(image, e.x + 5 * e.dx, e.y + 5 * e.dy));
    // Five out and five aside: outside a round end, inside a square one.
    EXPECT_FALSE(Inked(image, e.x + 5 * e.dx + 5 * e.dy, e.y + 5 * e.dy + 5 * e.dx));
    EXPECT_FALSE(Inked(image, e.x + 5 * e.dx - 5 * e.dy, e.y + 5 * e.dy - 5 * e.dx));
    // Seven out: past the end's radius.
    EXPECT_FALSE(Inked(image, e.x + 7 * e.dx, e.y + 7 * e.dy));
  }
}

TEST_P(QtCanvas, AngleArcDirectionAndConnectingLine) {
  struct Case {
    const char* name;
    float start, sweep;
    TPoint inked[3];
    TPoint blank[2];
  };
  // Centre (50, 50), radius 30; the pen starts at (5, 50), left of the circle. 21 ~ 30 / sqrt 2.
  const Case cases[] = {
      {"positive sweep turns counter-clockwise on the screen",
       0,
       90,
       {{71, 29}, {80, 50}, {50, 20}},
       {{71, 71}, {29, 29}}},
      {"negative sweep turns clockwise on the screen",
       0,
       -90,
       {{71, 71}, {80, 50}, {50, 80}},
       {{71, 29}, {29, 71}}},
      {"start at 180 degrees and sweep on past a full turn",
       180,
       400,
       {{29, 71}, {71, 29}, {50, 80}},
       {{50, 50}, {90, 50}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TBitmapCanvas c(kSize, kSize);
    c.SetAntialiasing(GetParam());
    c.Pen.Width = 3;
    c.MoveTo(5, 50);
    AngleArc(c.Handle(), 50, 50, 30, k.start, k.sweep);
    const QImage& image = c.Finish();
    for (const TPoint p : k.inked) EXPECT_TRUE(Inked(image, p.X, p.Y)) << p.X << ", " << p.Y;
    for (const TPoint p : k.blank) EXPECT_FALSE(Inked(image, p.X, p.Y)) << p.X << ", " << p.Y;
    // The straight line from the pen's position to the arc's first point.
    const int firstX = k.start == 0 ? 80 : 20;
    for (int x = 8; x < firstX; x += 3) EXPECT_TRUE(Inked(image, x, 50)) << "line at x " << x;
  }
}

TEST_P(QtCanvas, AngleArcLeavesThePenOnItsLastPoint) {
  struct Case {
    const char* name;
    float start, sweep;
    TPoint last;
  };
  const Case cases[] = {
      {"quarter turn counter-clockwise", 0, 90, {50, 20}},
      {"quarter turn clockwise", 0, -90, {50, 80}},
      {"one and a quarter turns counter-clockwise", 0, 450, {50, 20}},
      {"one and a quarter turns clockwise", 0, -450, {50, 80}},
      {"two turns and an eighth", 90, 765, {29, 29}},
      {"no sweep", 180, 0, {20, 50}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TBitmapCanvas c(kSize, kSize);
    c.SetAntialiasing(GetParam());
    c.MoveTo(5, 5);
    AngleArc(c.Handle(), 50, 50, 30, k.start, k.sweep);
    EXPECT_EQ(c.PenPos(), k.last);
    // And the next stroke starts there.
    c.LineTo(k.last.X, 99);
    EXPECT_TRUE(Inked(c.Finish(), k.last.X, (k.last.Y + 99) / 2));
  }
}

TEST_P(QtCanvas, BentSegmentEndsNextToItsEndVertex) {
  struct Case {
    const char* name;
    double angle, bend;
    float length;
  };
  const Case cases[] = {
      {"quarter bend clockwise", 0, std::numbers::pi / 2, 50},
      {"quarter bend counter-clockwise", 0, -std::numbers::pi / 2, 50},
      {"half bend from pointing down", std::numbers::pi / 2, -std::numbers::pi, 80},
      {"odd angles", 0.7, -2.1, 60},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TFigureType type;
    type.SetSegmentCount(1);
    type.Segments[0].EndVertex = 1;
    type.Segments[0].Width = 5;
    type.Segments[0].Length = k.length;
    FigureTypes.assign(1, type);
    TFigure f;
    f.SetType(0);
    const TRealPoint start{40, 50};
    const TRealPoint end = SegmentEnd(start, k.angle, k.bend, k.length);
    f.Points = {start, end};
    f.Angles = {k.angle};
    f.Bends = {k.bend};

    TBitmapCanvas c(kSize, kSize);
    c.SetAntialiasing(GetParam());
    f.Draw(c, 1);
    const QImage& image = c.Finish();
    // The stroke arrives at the end vertex along the end direction and stops there.
    const double a = k.angle + k.bend;
    auto along = [&](TRealPoint p, double dir, double d) {
      return TPoint{static_cast<std::int32_t>(std::lrint(p.X + d * std::cos(dir))),
                    static_cast<std::int32_t>(std::lrint(p.Y + d * std::sin(dir)))};
    };
    for (const TPoint p : {along(end, a, 0), along(end, a, -3), along(start, k.angle, 0),
                           along(start, k.angle, 3)}) {
      EXPECT_TRUE(Inked(image, p.X, p.Y)) << p.X << ", " << p.Y;
    }
    for (const TPoint p : {along(end, a, 5), along(start, k.angle, -5)}) {
      EXPECT_FALSE(Inked(image, p.X, p.Y)) << p.X << ", " << p.Y;
    }
  }
  FigureTypes.clear();
}

TEST_P(QtCanvas, ArcsOfAnySizeAreBandsOfThePenWidthOnTheirCircle) {
  struct Case {
    const char* name;
    TPoint from, centre;
    std::uint32_t radius;
    float start, sweep;
    int width;
    int top, bottom;  // the rows of column 50 that the band crosses, and a few either side
    TPoint inked[2];
    TPoint blank[2];
  };
  // Column 50 crosses every arc on its top point, (50, 50) for the large ones.
  const Case cases[] = {
      {"an ordinary arc",
       {80, 50},
       {50, 50},
       30,
       0,
       270,
       8,
       5,
       35,
       {{50, 80}, {20, 50}},
       {{50, 50}, {71, 71}}},
      {"a pen wider than the circle",
       {53, 50},
       {50, 50},
       3,
       0,
       180,
       12,
       0,
       0,
       {{50, 50}, {50, 42}},
       {{50, 40}, {50, 57}}},
      {"a full turn too long for chords",
       {20050, 20050},
       {50, 20050},
       20000,
       0,
       360,
       3,
       40,
       60,
       {{50, 50}, {20, 50}},
       {{50, 46}, {50, 54}}},
      {"a shallow piece of a huge circle",
       {17415, 1569},
       {50, 100050},
       100000,
       80,
       20,
       3,
       40,
       60,
       {{50, 50}, {0, 50}},
       {{50, 46}, {50, 54}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TBitmapCanvas c(kSize, kSize);
    c.SetAntialiasing(GetParam());
    c.Pen.Width = k.width;
    c.MoveTo(k.from.X, k.from.Y);
    AngleArc(c.Handle(), k.centre.X, k.centre.Y, k.radius, k.start, k.sweep);
    const QImage& image = c.Finish();
    for (const TPoint p : k.inked) EXPECT_TRUE(Inked(image, p.X, p.Y)) << p.X << ", " << p.Y;
    for (const TPoint p : k.blank) EXPECT_FALSE(Inked(image, p.X, p.Y)) << p.X << ", " << p.Y;
    if (k.top < k.bottom) {
      double band = 0;
      for (int y = k.top; y <= k.bottom; ++y) band += Ink(image, 50, y);
      EXPECT_NEAR(band, k.width, 1.0);
    }
  }
}

TEST_P(QtCanvas, EllipseFillsWithWhiteAndCentresItsOutline) {
  // Red outlines 4 wide over a black band 30 wide through the middle, rows 36 to 64.
  struct Probe {
    const char* name;
    TPoint at;
    TColor color;
  };
  struct Shape {
    const char* name;
    TRect corners;  // lower right first, as the figures hand them over
    Probe probes[8];
  };
  const Shape shapes[] = {
      {"circle of radius 20 about pixel (50, 50)",
       {70, 70, 30, 30},
       {{"the band outside", {20, 50}, clBlack},
        {"just outside the outline", {27, 50}, clBlack},
        {"on the outline, left", {30, 50}, clRed},
        {"on the outline, top", {50, 30}, clRed},
        {"on the outline, right", {70, 50}, clRed},
        {"just inside the outline", {34, 50}, clWhite},
        {"the middle", {50, 50}, clWhite},
        {"the box's corner, outside", {31, 37}, clBlack}}},
      {"ellipse 80 by 20 about pixel (50, 50)",
       {90, 60, 10, 40},
       {{"the band outside", {4, 50}, clBlack},
        {"just outside the outline", {7, 50}, clBlack},
        {"on the outline, left", {10, 50}, clRed},
        {"on the outline, top", {50, 40}, clRed},
        {"on the outline, bottom", {50, 60}, clRed},
        {"just inside the outline", {13, 50}, clWhite},
        {"the middle", {50, 50}, clWhite},
        {"just inside the top", {50, 43}, clWhite}}},
  };
  for (const Shape& shape : shapes) {
    for (const bool lowerRightFirst : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << shape.name << ", " << (lowerRightFirst ? "lower right" : "upper left")
                   << " corner first");
      TBitmapCanvas c(kSize, kSize);
      c.SetAntialiasing(GetParam());
      c.Pen = TPen{clBlack, 30};
      c.MoveTo(0, 50);
      c.LineTo(99, 50);
      c.Pen = TPen{clRed, 4};
      const TRect& k = shape.corners;
      if (lowerRightFirst) {
        c.Ellipse(k.Left, k.Top, k.Right, k.Bottom);
      } else {
        c.Ellipse(k.Right, k.Bottom, k.Left, k.Top);
      }
      EXPECT_EQ(c.PenPos(), (TPoint{99, 50}));
      const QImage& image = c.Finish();
      for (const Probe& probe : shape.probes) {
        EXPECT_EQ(ColorAt(image, probe.at.X, probe.at.Y), probe.color) << probe.name;
      }
    }
  }
}

TEST_P(QtCanvas, FillRectPaintsItsPixelsWhite) {
  BlackBand(0, 40);
  canvas_.FillRect(Rect(10, 5, 20, 15));
  canvas_.FillRect(Rect(60, 20, 50, 30));  // right of left: nothing
  const QImage& image = canvas_.Finish();
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 5 && y < 15;
      ASSERT_EQ(ColorAt(image, x, y), inside ? clWhite : clBlack) << x << ", " << y;
    }
  }
}

// Each verb within a limit paints only inside it: strokes, a circle's stamped disc and a fill;
// lifted, a limit leaves the next calls free, and an empty one paints nothing.
TEST_P(QtCanvas, ClipToPaintsOnlyWithinItsRectUntilUnclip) {
  BlackBand(0, 10);
  canvas_.ClipTo(Rect(20, 0, 60, 100));
  canvas_.FillRect(Rect(0, 0, kSize, 10));  // white only from column 20 to 59
  canvas_.Pen = TPen{clBlack, 9};
  canvas_.MoveTo(0, 30);
  canvas_.LineTo(kSize - 1, 30);
  canvas_.Pen = TPen{clBlack, 3};
  canvas_.Ellipse(45, 55, 85, 95);  // a circle across the limit's right edge
  canvas_.Unclip();
  canvas_.Pen = TPen{clBlack, 1};
  canvas_.MoveTo(0, 50);
  canvas_.LineTo(kSize - 1, 50);
  canvas_.ClipTo(Rect(0, 0, 0, 0));
  canvas_.Pen = TPen{clBlack, 9};
  canvas_.MoveTo(0, 15);
  canvas_.LineTo(kSize - 1, 15);
  canvas_.Unclip();
  const QImage& image = canvas_.Finish();
  for (int x = 0; x < kSize; ++x) {
    const bool inside = x >= 20 && x < 60;
    ASSERT_EQ(ColorAt(image, x, 5), inside ? clWhite : clBlack) << x;
    ASSERT_EQ(Inked(image, x, 30), inside) << x;
    ASSERT_TRUE(Inked(image, x, 50)) << x << ": painted once the limit is lifted";
    ASSERT_FALSE(Inked(image, x, 15)) << x << ": an empty limit paints nothing";
  }
  EXPECT_TRUE(Inked(image, 46, 75)) << "the circle's left side, inside";
  EXPECT_FALSE(Inked(image, 84, 75)) << "its right side, outside";
}

// A frame paints the whole surface: a limit left from calls made one by one does not cut it.
TEST_P(QtCanvas, BeginFrameLiftsTheLimit) {
  canvas_.ClipTo(Rect(0, 0, 10, 10));
  canvas_.BeginFrame();
  canvas_.FillRect(Rect(0, 0, kSize, kSize));
  Dot(50, 50, 10);
  EXPECT_TRUE(Inked(canvas_.Finish(), 50, 50));
}

TEST_P(QtCanvas, StrokesFarOffTheImagePaintNothingThere) {
  const std::int32_t far = std::numeric_limits<std::int32_t>::max();
  Dot(-far - 1, -far - 1, 10);
  Dot(far, far, 10);
  canvas_.MoveTo(-far - 1, 50);
  canvas_.LineTo(far, 50);  // crosses the image
  const QImage& image = canvas_.Finish();
  EXPECT_TRUE(Inked(image, 50, 50));
  EXPECT_FALSE(Inked(image, 50, 40));
  EXPECT_FALSE(Inked(image, 0, 0));
  EXPECT_FALSE(Inked(image, kSize - 1, kSize - 1));
}

TEST_P(QtCanvas, ImageIsCompleteAndCopiesStayAsTheyWere) {
  Dot(30, 30, 10);
  const QImage before = canvas_.Finish();
  Dot(70, 70, 10);
  EXPECT_TRUE(Inked(before, 30, 30));
  EXPECT_FALSE(Inked(before, 70, 70));
  EXPECT_TRUE(Inked(canvas_.Finish(), 70, 70));
}

TEST_P(QtCanvas, DevicePixelRatioTwoKeepsSurfaceCoordinates) {
  TBitmapCanvas c(50, 50, 2);
  c.SetAntialiasing(GetParam());
  ASSERT_EQ(c.Finish().size(), QSize(100, 100));
  ASSERT_EQ(c.Finish().deviceIndependentSize(), QSizeF(50, 50));
  c.Pen = TPen{clBlack, 30};
  c.MoveTo(0, 10);
  c.LineTo(49, 10);
  c.FillRect(Rect(0, 0, 50, 5));
  c.Pen = TPen{clBlack, 1};
  c.MoveTo(10, 30);
  c.LineTo(10, 45);
  c.Pen.Width = 10;
  c.MoveTo(30, 35);
  c.LineTo(30, 35);
  const QImage& image = c.Finish();
  // Surface row 4 is the last the FillRect paints: device rows 8 and 9.
  EXPECT_EQ(ColorAt(image, 40, 9), clWhite);
  EXPECT_EQ(ColorAt(image, 40, 10), clBlack);
  // A one-pixel line is one surface pixel: two device pixels wide.
  for (int y = 62; y < 90; ++y) {
    EXPECT_EQ(ColorAt(image, 19, y), clWhite) << y;
    EXPECT_EQ(ColorAt(image, 20, y), clBlack) << y;
    EXPECT_EQ(ColorAt(image, 21, y), clBlack) << y;
    EXPECT_EQ(ColorAt(image, 22, y), clWhite) << y;
  }
  // A dot 10 surface pixels across is 20 device pixels, centred on surface pixel (30, 35).
  double row = 0;
  for (int x = 40; x < 82; ++x) row += Ink(image, x, 71);
  EXPECT_NEAR(row, 20, 1.0);
  EXPECT_TRUE(Inked(image, 61, 71));
  EXPECT_TRUE(Inked(image, 51, 71));
  EXPECT_TRUE(Inked(image, 70, 71));
  EXPECT_FALSE(Inked(image, 49, 71));
  EXPECT_FALSE(Inked(image, 72, 71));
}

}  // namespace
