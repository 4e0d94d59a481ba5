// Dots and line ends at device pixel ratios 1, 1.5, 2 and 3: the same shapes measured in device
// pixels, on even and odd surface pixels alike (at 1.5 they fall differently on the device); and
// the bitmap can be rebuilt at another ratio.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>

#include "Pixels.h"
#include "QtCanvas.h"

namespace {

constexpr int kSize = 100;

// Ink at a point given in surface pixels, read on the device pixel under it.
bool InkedAt(const QImage& image, double x, double y, double ratio) {
  return Inked(image, static_cast<int>(std::floor(x * ratio)),
               static_cast<int>(std::floor(y * ratio)));
}

using Param = std::tuple<double, bool>;  // device pixel ratio, antialiasing

class DenseCanvas : public testing::TestWithParam<Param> {
 protected:
  double Ratio() const { return std::get<0>(GetParam()); }
  bool Antialiased() const { return std::get<1>(GetParam()); }
};

TEST_P(DenseCanvas, DotIsRoundOfThePenWidthOnThePixel) {
  const double r = Ratio();
  for (const int width : {4, 5, 9, 10, 28}) {
    for (const TPoint at : {TPoint{50, 50}, TPoint{51, 52}}) {
      SCOPED_TRACE(testing::Message() << "width " << width << " at " << at.X << ", " << at.Y);
      TBitmapCanvas c(kSize, kSize, r);
      c.SetAntialiasing(Antialiased());
      c.Pen.Width = width;
      c.MoveTo(at.X, at.Y);
      c.LineTo(at.X, at.Y);
      const QImage& image = c.Finish();
      ASSERT_EQ(image.width(), static_cast<int>(std::ceil(kSize * r)));
      // The device pixel row and column through the dot's centre.
      const int cx = static_cast<int>(std::floor((at.X + 0.5) * r));
      const int cy = static_cast<int>(std::floor((at.Y + 0.5) * r));
      double row = 0, column = 0, area = 0, sx = 0, sy = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          const double ink = Ink(image, x, y);
          area += ink;
          sx += ink * (x + 0.5);
          sy += ink * (y + 0.5);
          if (y == cy) row += ink;
          if (x == cx) column += ink;
        }
      }
      const double d = width * r;  // the diameter in device pixels
      EXPECT_NEAR(row, d, 1.0);
      EXPECT_NEAR(column, d, 1.0);
      // An aliased disc a few device pixels across is whole pixels: 32 of them for 6 (28.3),
      // against 36 for the square; the corners below tell it from one. Every other disc here
      // keeps within a tenth of its diameter squared.
      const double slack = d == 6 && !Antialiased() ? 4.0 : 0.1 * d * d;
      EXPECT_NEAR(area, std::numbers::pi * d * d / 4, slack);
      // Centred on the pixel's centre, to within the half device pixel an aliased dot may lean.
      const double lean = Antialiased() ? 0.05 : 0.51;
      EXPECT_NEAR(sx / area, (at.X + 0.5) * r, lean);
      EXPECT_NEAR(sy / area, (at.Y + 0.5) * r, lean);
      // A square dot would fill the corners of its box, even those whole device pixels in.
      for (const double h : {d / 2, std::floor(d / 2)}) {
        for (const double sxn : {-1.0, 1.0}) {
          for (const double syn : {-1.0, 1.0}) {
            EXPECT_FALSE(Inked(image, static_cast<int>(std::floor((at.X + 0.5) * r + sxn * h)),
                               static_cast<int>(std::floor((at.Y + 0.5) * r + syn * h))))
                << "corner " << sxn << ", " << syn << " at " << h;
          }
        }
      }
    }
  }
}

TEST_P(DenseCanvas, LinesHaveRoundEndsThatMeetTheLine) {
  const double r = Ratio();
  constexpr int width = 12;  // round ends reach 6 pixels past the end point
  // Even and odd end points, across and down.
  struct Case {
    TPoint from, to;
    int dx, dy;  // the direction from `from` to `to`
  };
  const Case cases[] = {
      {{20, 50}, {80, 50}, 1, 0}, {{21, 49}, {81, 49}, 1, 0}, {{50, 21}, {50, 80}, 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << k.from.X << ", " << k.from.Y << " to " << k.to.X << ", " << k.to.Y);
    TBitmapCanvas c(kSize, kSize, r);
    c.SetAntialiasing(Antialiased());
    c.Pen.Width = width;
    c.MoveTo(k.from.X, k.from.Y);
    c.LineTo(k.to.X, k.to.Y);
    const QImage& image = c.Finish();
    struct End {
      TPoint at;
      int out;  // +1 onwards past `to`, -1 back past `from`
    };
    for (const End e : {End{k.from, -1}, End{k.to, 1}}) {
      const double x = e.at.X + 0.5, y = e.at.Y + 0.5;
      const double ox = e.out * k.dx, oy = e.out * k.dy;  // outwards
      const double ax = k.dy, ay = k.dx;                  // aside
      EXPECT_TRUE(InkedAt(image, x + 5 * ox, y + 5 * oy, r));
      EXPECT_FALSE(InkedAt(image, x + 5 * ox + 5 * ax, y + 5 * oy + 5 * ay, r));
      EXPECT_FALSE(InkedAt(image, x + 5 * ox - 5 * ax, y + 5 * oy - 5 * ay, r));
      EXPECT_FALSE(InkedAt(image, x + 7 * ox, y + 7 * oy, r));
      // Across the stroke through the end point the band is the pen's width: the dot neither
      // bulges out of the line nor leaves a notch.
      double band = 0;
      for (int t = -10 * static_cast<int>(r); t <= 10 * static_cast<int>(r); ++t) {
        const int px = static_cast<int>(std::floor(x * r)) + t * static_cast<int>(ax);
        const int py = static_cast<int>(std::floor(y * r)) + t * static_cast<int>(ay);
        band += Ink(image, px, py);
      }
      EXPECT_NEAR(band, width * r, 1.0);
    }
  }
}

std::string Name(const testing::TestParamInfo<Param>& info) {
  std::string ratio = std::to_string(std::get<0>(info.param));
  ratio = ratio.substr(0, ratio.find_last_not_of('0') + 1);
  if (ratio.back() == '.') ratio.pop_back();
  for (char& ch : ratio) {
    if (ch == '.') ch = '_';
  }
  return "Ratio" + ratio + (std::get<1>(info.param) ? "Antialiased" : "Aliased");
}

// The discs of circles' outlines (the manikin's head) stamped from ones filled before paint what
// filling each in place paints, bit for bit: discs of every size up to the stamp's limit and
// beyond, centred on pixels and between them, over strokes and one another.
TEST_P(DenseCanvas, AStampedDiscPaintsWhatItsFillPaints) {
  const double r = Ratio();
  const auto draw = [&](TBitmapCanvas& c) {
    for (int k = 0; k < 120; ++k) {
      c.Pen = TPen{k % 3 == 0 ? clBlack : k % 3 == 1 ? clRed : 0x0088FF, 1 + k % 23};
      const int x = 3 + k * 37 % 90, y = 2 + k * 53 % 93, d = 1 + k * 7 % 41;
      if (k % 4 == 0) {
        c.MoveTo(x, y);
        c.LineTo(kSize - y, x);
      }
      // Square boxes, which are painted as rings of two discs; now and then a wider one.
      c.Ellipse(x, y, x + d + (k % 11 == 0 ? 1 : 0), y + d);
    }
  };
  TBitmapCanvas stamped(kSize, kSize, r), filled(kSize, kSize, r);
  filled.SetStampedDiscs(false);
  // And again once the antialiasing has changed: discs filled with the old setting are not the
  // ones to stamp.
  for (const bool antialiased : {Antialiased(), !Antialiased()}) {
    SCOPED_TRACE(antialiased ? "antialiased" : "aliased");
    for (TBitmapCanvas* c : {&stamped, &filled}) {
      c->SetAntialiasing(antialiased);
      c->FillRect(Rect(0, 0, kSize, kSize));
      draw(*c);
    }
    const QImage& a = stamped.Finish();
    const QImage& b = filled.Finish();
    long differ = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
    }
    EXPECT_EQ(differ, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(, DenseCanvas,
                         testing::Combine(testing::Values(1.0, 1.5, 2.0, 3.0), testing::Bool()),
                         Name);

TEST(DenseCanvasRatio, RebuildingKeepsThePictureAndDrawsAtTheNewRatio) {
  TBitmapCanvas c(kSize, kSize);
  c.Pen.Width = 10;
  c.MoveTo(30, 30);
  c.LineTo(30, 30);
  c.SetDevicePixelRatio(2);
  EXPECT_EQ(c.DevicePixelRatio(), 2);
  EXPECT_EQ(c.Finish().size(), QSize(200, 200));
  EXPECT_EQ(c.Finish().devicePixelRatio(), 2);
  // The old picture stands in, scaled, until it is drawn again.
  EXPECT_TRUE(Inked(c.Finish(), 61, 61));
  // New strokes are at device resolution: a one-pixel line is two device pixels wide.
  c.Pen.Width = 1;
  c.MoveTo(70, 10);
  c.LineTo(70, 90);
  const QImage& image = c.Finish();
  EXPECT_FALSE(Inked(image, 139, 100));
  EXPECT_TRUE(Inked(image, 140, 100));
  EXPECT_TRUE(Inked(image, 141, 100));
  EXPECT_FALSE(Inked(image, 142, 100));
  // And back, with a dot stamped at the old ratio's size.
  c.SetDevicePixelRatio(1);
  c.Pen.Width = 10;
  c.MoveTo(80, 80);
  c.LineTo(80, 80);
  double row = 0;
  for (int x = 60; x < 100; ++x) row += Ink(c.Finish(), x, 80);
  EXPECT_EQ(c.Finish().size(), QSize(kSize, kSize));
  EXPECT_NEAR(row, 10, 1.0);
}

}  // namespace
