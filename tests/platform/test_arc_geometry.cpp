// The chords that stand for arcs: how many, where their ends lie, and how close they keep to the
// circle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "ArcGeometry.h"
#include "Numeric.h"

namespace {

struct Pt {
  Pt() = default;
  Pt(double x, double y) : X(x), Y(y) {}
  double X = 0;
  double Y = 0;
};

TEST(ArcGeometry, ChordsFollowTheCircleWithinTheTolerance) {
  struct Case {
    const char* name;
    long double cx, cy, radius, from, sweep;
  };
  const Case cases[] = {
      {"quarter turn counterclockwise", 50, 50, 30, 0, Pi / 2},
      {"three quarters clockwise from an odd angle", 10, -20, 42, 0.7L, -1.5L * Pi},
      {"full turn", 0, 0, 100, Pi, 2 * Pi},
      {"a round end of a thin pen", 5, 5, 1.5L, Pi / 3, Pi},
      {"a shallow piece of a huge circle", 50, 100050, 100000, 80 * Pi / 180, 20 * Pi / 180},
      {"a radius below the tolerance", 3, 4, 0.01L, 0, 2 * Pi},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::size_t n = Chords(k.radius, k.sweep, 4096);
    ASSERT_GE(n, 1u);
    std::vector<Pt> points(n + 1);
    const Pt* end = CirclePoints(points.data(), k.cx, k.cy, k.radius, k.from, k.sweep, n, true);
    ASSERT_EQ(end - points.data(), static_cast<std::ptrdiff_t>(n + 1));
    // The ends lie where the arc starts and stops, y growing downwards.
    const long double last = k.from + k.sweep;
    const double slack = 1e-9 * static_cast<double>(k.radius + 1);
    EXPECT_NEAR(points.front().X, static_cast<double>(k.cx + k.radius * std::cos(k.from)), slack);
    EXPECT_NEAR(points.front().Y, static_cast<double>(k.cy - k.radius * std::sin(k.from)), slack);
    EXPECT_NEAR(points.back().X, static_cast<double>(k.cx + k.radius * std::cos(last)), slack);
    EXPECT_NEAR(points.back().Y, static_cast<double>(k.cy - k.radius * std::sin(last)), slack);
    // Every point is on the circle, and the middle of every chord within the tolerance of it.
    for (std::size_t i = 0; i < n; ++i) {
      const Pt& a = points[i];
      const Pt& b = points[i + 1];
      EXPECT_NEAR(std::hypot(a.X - static_cast<double>(k.cx), a.Y - static_cast<double>(k.cy)),
                  static_cast<double>(k.radius), slack);
      const double mx = (a.X + b.X) / 2 - static_cast<double>(k.cx);
      const double my = (a.Y + b.Y) / 2 - static_cast<double>(k.cy);
      EXPECT_LE(static_cast<double>(k.radius) - std::hypot(mx, my),
                static_cast<double>(kArcTolerance) + slack)
          << "chord " << i;
    }
    // And no more chords than that needs: one fewer would stray too far. (A circle smaller than
    // the tolerance still takes one chord per half turn.)
    if (n > 1 && k.radius > kArcTolerance) {
      const long double angle = std::fabs(k.sweep) / static_cast<long double>(n - 1);
      EXPECT_GT(k.radius * (1 - std::cos(angle / 2)), kArcTolerance);
    }
  }
}

TEST(ArcGeometry, WithoutEndsOnlyTheInnerPointsAreWritten) {
  const std::size_t n = Chords(20, Pi, 4096);
  std::vector<Pt> all(n + 1), inner(n + 1);
  CirclePoints(all.data(), 0, 0, 20, 0, Pi, n, true);
  const Pt* end = CirclePoints(inner.data(), 0, 0, 20, 0, Pi, n, false);
  ASSERT_EQ(end - inner.data(), static_cast<std::ptrdiff_t>(n - 1));
  for (std::size_t i = 0; i + 1 < n; ++i) {
    EXPECT_EQ(inner[i].X, all[i + 1].X);
    EXPECT_EQ(inner[i].Y, all[i + 1].Y);
  }
}

TEST(ArcGeometry, ChordsRefuseWhatTheBufferWouldNotHold) {
  struct Case {
    const char* name;
    long double radius, sweep;
    std::size_t most;
    bool fits;
  };
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const Case cases[] = {
      {"no sweep", 30, 0, 1, true},
      {"a full turn of radius 13000 in 1024", 13000, 2 * Pi, 1024, true},
      {"a full turn of radius 14000 in 1024", 14000, 2 * Pi, 1024, false},
      {"a radius that is not a number", nan, Pi, 1024, false},
      {"a sweep that is not a number", 30, nan, 1024, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::size_t n = Chords(k.radius, k.sweep, k.most);
    if (k.fits) {
      EXPECT_GE(n, 1u);
      EXPECT_LE(n, k.most);
    } else {
      EXPECT_EQ(n, 0u);
    }
  }
}

}  // namespace
