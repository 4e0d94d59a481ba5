// Plane geometry: single-precision rounding of built points and dot products, and the quadrants
// and range of DirectionTo under the y-down convention.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "FigureUnit.h"

namespace {

// Checks the point helpers by exact comparison. The long decimals are the full expansions of
// single-precision values, so a result kept in double precision fails. Angles are compared with
// multiples of pi, since DirectionTo works in radians.
constexpr double kPi = std::numbers::pi;

TEST(RealPoint, StoresTheNearestSingle) {
  EXPECT_EQ(RealPoint(0.1f, 0).X, 0.100000001490116119384765625);
  EXPECT_EQ(RealPoint(0.1f, 0).Y, 0.0);
}

TEST(RealPoint, IntegersPassUnchangedUpToTwoToThe24) {
  // A single has a 24-bit significand, so both integers are held exactly.
  EXPECT_EQ(RealPoint(16777216.0f, -16777215.0f).X, 16777216.0);
  EXPECT_EQ(RealPoint(16777216.0f, -16777215.0f).Y, -16777215.0);
  // Beyond 2^24 an odd integer has no single of its own.
  EXPECT_EQ(RealPoint(static_cast<float>(16777217), 0).X, 16777216.0);
}

TEST(AddPoints, RoundsEachSumToSingle) {
  const TRealPoint sum = AddPoints({0.1, 0.2}, {0.2, 0.1});
  EXPECT_EQ(sum.X, 0.300000011920928955078125);
  EXPECT_EQ(sum.Y, 0.300000011920928955078125);
  // In double precision 0.1 + 0.2 is 0.30000000000000004, so this fails if the rounding step is
  // dropped.
  EXPECT_NE(sum.X, 0.1 + 0.2);
}

TEST(SubPoints, RoundsEachDifferenceToSingle) {
  const TRealPoint a{123.456789, -0.3};
  EXPECT_EQ(SubPoints(a, a), (TRealPoint{0, 0}));
  const TRealPoint d = SubPoints({100.3, 50}, {0, 0});
  EXPECT_EQ(d.X, 100.3000030517578125);
  EXPECT_EQ(d.Y, 50.0);
}

TEST(ScalePoint, TakesASingleFactorAndRoundsToSingle) {
  const TRealPoint p = ScalePoint({3, 4}, 0.1f);
  // 3 * 0.1f is about 0.30000000447, which lies between two singles and rounds up. 4 * 0.1f only
  // changes the exponent, so it stays exact.
  EXPECT_EQ(p.X, 0.300000011920928955078125);
  EXPECT_EQ(p.Y, 0.4000000059604644775390625);
}

TEST(DotProduct, IsRoundedToSingle) {
  EXPECT_EQ(DotProduct({0.1, 0}, {0.1, 0}), 0.00999999977648258209228515625f);
  EXPECT_EQ(DotProduct({3, 4}, {3, 4}), 25.0f);
  EXPECT_EQ(DotProduct({1, 0}, {0, 1}), 0.0f);
  EXPECT_EQ(DotProduct({2, -3}, {5, 7}), -11.0f);
}

struct DirectionCase {
  const char* name;
  TRealPoint to;
  double expected;
};

// Positive y points down the screen, so angles grow clockwise: {1, 1} gives +pi/4 and {0, -5}
// gives -pi/2.
TEST(DirectionTo, QuadrantsFollowTheYDownConvention) {
  const DirectionCase cases[] = {
      {"right", {5, 0}, 0},
      {"down and right", {1, 1}, kPi / 4},
      {"down", {0, 5}, kPi / 2},
      {"up", {0, -5}, -kPi / 2},
      {"left is +pi, never -pi", {-5, 0}, kPi},
      {"up and left", {-1, -1}, -3 * kPi / 4},
      {"down and left", {-1, 1}, 3 * kPi / 4},
      {"same point", {0, 0}, 0},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(DirectionTo({0, 0}, c.to), c.expected);
  }
}

TEST(DirectionTo, StaysInsideMinusPiToPi) {
  // The target is a hair above due left, about 0.001 / 5 = 0.0002 radians past -pi.
  const double justAbove = DirectionTo({0, 0}, {-5, -0.001});
  EXPECT_GT(justAbove, -kPi);
  EXPECT_LT(justAbove, -kPi + 0.001);
  // The difference of two zeros of opposite sign is still taken as +0.
  EXPECT_EQ(DirectionTo({0, 0.0}, {-5, -0.0}), kPi);
  EXPECT_EQ(DirectionTo({7.25, -3}, {7.25, -3}), 0.0);
}

}  // namespace
