// Figure pose: SegmentEnd along straight and arced segments, binding, placing, scaling and moving,
// and the start-up poses of both built-in figures.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "BuiltinTypes.h"
#include "FigureUnit.h"

namespace {

// Checks how a figure's vertices follow from its root, angles, bends and scale. SegmentEnd is
// tested alone first, then through figures bound to the built-in types. Binding takes the angles
// from the type and lays the figure out from (0, 0), MoveBy shifts the vertices, and SetScale and
// PlaceAt recompute them from the root. Several tests write Angles or Bends directly, which leaves
// Points as they were until one of those two calls runs.
constexpr double kPi = std::numbers::pi;

// The segment leaves start at angle a, turns by b in total over its length L, and should finish at
// end. Angles are in radians.
struct SegmentEndCase {
  const char* name;
  TRealPoint start;
  double a, b, L;
  TRealPoint end;
  double tolerance;
};

TEST(SegmentEnd, StraightQuarterHalfAndFullCircle) {
  // A bent segment is an arc of radius L / |b|. The quarter turn has R = 53 / (pi / 2) = 33.74, so
  // it ends 33.74 across and 33.74 down or up. The half circle has R = 100 / pi = 31.83 and ends
  // 63.66 below its start.
  const SegmentEndCase cases[] = {
      {"straight up: the manikin's torso",
       {170, 170},
       3 * kPi / 2,
       0,
       89.5999984741211,
       {170, 80.4000015258789},
       1e-12},
      {"quarter, positive bend curves clockwise",
       {10, 310},
       0,
       kPi / 2,
       53,
       {43.7408479354818, 343.740847935482},
       1e-12},
      {"quarter, negative bend",
       {10, 310},
       0,
       -kPi / 2,
       53,
       {43.7408479354818, 276.259152064518},
       1e-12},
      {"half circle ends at (0, 2R)", {0, 0}, 0, kPi, 100, {0, 63.6619772367581}, 1e-13},
      {"full circle closes", {0, 0}, 0, 2 * kPi, 100, {0, 0}, 1e-14},
      {"negative zero bend is straight", {1, 2}, kPi / 2, -0.0, 10, {1, 12}, 1e-14},
  };
  for (const SegmentEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TRealPoint e = SegmentEnd(c.start, c.a, c.b, c.L);
    EXPECT_NEAR(e.X, c.end.X, c.tolerance);
    EXPECT_NEAR(e.Y, c.end.Y, c.tolerance);
  }
}

TEST(SegmentEnd, TorsoEndsOneUnitInTheLastPlaceLeftOf170) {
  const TRealPoint e = SegmentEnd({170, 170}, 3 * kPi / 2, 0, 89.5999984741211);
  // The cosine of the double nearest 3 pi / 2 is about -1.8e-16, not 0. Times 89.6 that is
  // -1.6e-14, more than half the spacing of doubles just below 170, so the sum lands on the next
  // lower double.
  EXPECT_EQ(e.X, std::nextafter(170.0, 0.0));
}

TEST(SegmentEnd, ChordHasHalfTheBendAndTheSincLength) {
  // For 0 < |b| < 2 pi the chord runs at a + b/2 and is L sin(|b|/2) / (|b|/2) long.
  for (double b = -6.2; b <= 6.2; b += 0.4) {
    if (b == 0) continue;
    SCOPED_TRACE(b);
    const double a = 0.7, L = 40;
    const TRealPoint s{100, 100};
    const TRealPoint e = SegmentEnd(s, a, b, L);
    const double chord = std::hypot(e.X - s.X, e.Y - s.Y);
    EXPECT_NEAR(chord, L * std::sin(std::fabs(b) / 2) / (std::fabs(b) / 2), 1e-9);
    // atan2 answers within -pi to pi, but a + b / 2 can leave that range: for b = 6.2 it is 3.8,
    // where atan2 gives about -2.48. The remainder removes the full turn between them.
    EXPECT_NEAR(std::remainder(std::atan2(e.Y - s.Y, e.X - s.X) - (a + b / 2), 2 * kPi), 0, 1e-9);
  }
}

class PoseTest : public ::testing::Test {
 protected:
  // SetType reads the global type table, so it is rebuilt before each test and changes made by
  // another test don't carry over.
  void SetUp() override { BuildFigureTypes(); }

  static TFigure StartupManikin() {
    TFigure f;
    f.SetType(ManikinType);
    f.MoveBy(RealPoint(170, 170));
    f.SetScale(1.4f);
    return f;
  }
  static TFigure StartupChain() {
    TFigure f;
    f.SetType(ChainType);
    f.MoveBy(RealPoint(10, 310));
    return f;
  }
};

TEST_F(PoseTest, NewFigureIsUnbound) {
  const TFigure f;
  // 0 is also the index of a real type, so an unbound figure is told by its empty arrays, not by
  // TypeIndex.
  EXPECT_EQ(f.TypeIndex, 0);
  EXPECT_EQ(f.Scale, 1.0f);
  EXPECT_EQ(f.Color, clBlack);
  EXPECT_TRUE(f.Points.empty());
  EXPECT_TRUE(f.Angles.empty());
  EXPECT_TRUE(f.Bends.empty());
}

TEST_F(PoseTest, ManikinStartupPose) {
  const TFigure f = StartupManikin();
  // In vertex order. The head starts at the neck's end, y = 34.2, and runs back down by 20 * 1.4 =
  // 28, which is why vertex 3 lies below vertex 2.
  const TRealPoint expected[] = {
      {170.000000, 170.000000}, {170.000000, 80.400002},  {170.000000, 34.200001},
      {170.000000, 62.200001},  {132.381919, 118.018083}, {207.618081, 118.018083},
      {104.381919, 166.515505}, {235.618081, 166.515505}, {143.212160, 234.671567},
      {196.787840, 234.671567}, {116.424319, 299.343135}, {223.575681, 299.343135},
  };
  EXPECT_EQ(f.Scale, 1.39999997615814208984375f);
  ASSERT_EQ(f.Points.size(), 12u);
  for (std::size_t v = 0; v < 12; ++v) {
    SCOPED_TRACE(v);
    EXPECT_NEAR(f.Points[v].X, expected[v].X, 1e-6);
    EXPECT_NEAR(f.Points[v].Y, expected[v].Y, 1e-6);
  }
  for (double bend : f.Bends) EXPECT_EQ(bend, 0.0);
}

TEST_F(PoseTest, ScaledLengthsPassThroughSinglePrecision) {
  // Unrounded products would put the head's top at y = 34.200002 and the left hand at
  // (104.381920, 166.515503).
  const TFigure f = StartupManikin();
  EXPECT_NEAR(f.Points[2].Y, 34.200001, 5e-7);
  EXPECT_NEAR(f.Points[6].X, 104.381919, 5e-7);
  EXPECT_NEAR(f.Points[6].Y, 166.515505, 5e-7);
  // Torso 64 * 1.4f is exactly 89.5999984741211; its end sits that far above the root.
  EXPECT_EQ(f.Points[0].Y - f.Points[1].Y, 89.5999984741210938);
}

TEST_F(PoseTest, ChainBindsMovesAndScales) {
  TFigure f;
  f.SetType(ChainType);
  ASSERT_EQ(f.Points.size(), 7u);
  // Exact equality holds because the angles are 0 and multiples of 53 are whole numbers. The later
  // 26.5 is exact in binary too.
  for (std::size_t v = 0; v < 7; ++v) EXPECT_EQ(f.Points[v], (TRealPoint{53.0 * v, 0}));
  f.MoveBy(RealPoint(10, 310));
  for (std::size_t v = 0; v < 7; ++v) EXPECT_EQ(f.Points[v], (TRealPoint{10 + 53.0 * v, 310}));
  f.SetScale(0.5f);
  for (std::size_t v = 0; v < 7; ++v) EXPECT_EQ(f.Points[v], (TRealPoint{10 + 26.5 * v, 310}));
  for (double a : f.Angles) EXPECT_EQ(a, 0.0);
  for (double b : f.Bends) EXPECT_EQ(b, 0.0);
}

TEST_F(PoseTest, ForwardPassCarriesLaterSegmentsWithoutTurningThem) {
  TFigure f = StartupChain();
  f.Bends[0] = kPi / 2;
  // The scale is already 1. The call is made for its rebuild, which brings Points in line with the
  // new bend.
  f.SetScale(1.0f);
  EXPECT_NEAR(f.Points[1].X, 43.7408479354818, 1e-9);
  EXPECT_NEAR(f.Points[1].Y, 343.740847935482, 1e-9);
  for (std::size_t v = 2; v < 7; ++v) {
    SCOPED_TRACE(v);
    EXPECT_NEAR(f.Points[v].X, 43.7408479354818 + 53.0 * (v - 1), 1e-9);
    EXPECT_NEAR(f.Points[v].Y, 343.740847935482, 1e-9);
    EXPECT_EQ(f.Angles[v - 1], 0.0);
  }
}

TEST_F(PoseTest, SetTypeAgainResetsThePoseButKeepsTheScale) {
  TFigure f = StartupManikin();
  f.Angles[3] = 1.0;
  f.Bends[5] = -2.0;
  f.SetType(ManikinType);
  EXPECT_EQ(f.Points[0], (TRealPoint{0, 0}));
  EXPECT_EQ(f.Scale, 1.4f);
  for (std::size_t i = 0; i < 11; ++i) {
    EXPECT_EQ(f.Angles[i], FigureTypes[ManikinType].Segments[i].Angle);
    EXPECT_EQ(f.Bends[i], 0.0);
  }
  // Rebinding to a type of another size resizes the pose.
  f.SetType(ChainType);
  EXPECT_EQ(f.Points.size(), 7u);
  EXPECT_EQ(f.Angles.size(), 6u);
  // The scaled length is rounded to single first and then added six times. Such sums are exact in
  // double precision, so the product by 6 matches to the last bit.
  EXPECT_EQ(f.Points[6].X, static_cast<double>(53 * 1.4f) * 6);
}

TEST_F(PoseTest, MoveByTranslatesEveryVertexAndNothingElse) {
  TFigure f = StartupManikin();
  // Points still show the straight pose after this. If MoveBy rebuilt the figure, vertices 5 and 7
  // would take up the bend and fail the comparison below.
  f.Bends[4] = 0.5;
  const TFigure before = f;
  f.MoveBy({2.5, -1});
  EXPECT_EQ(f.Points[0], (TRealPoint{172.5, 169}));
  for (std::size_t v = 0; v < 12; ++v) {
    EXPECT_DOUBLE_EQ(f.Points[v].X, before.Points[v].X + 2.5);
    EXPECT_DOUBLE_EQ(f.Points[v].Y, before.Points[v].Y - 1);
  }
  EXPECT_EQ(f.Angles, before.Angles);
  EXPECT_EQ(f.Bends, before.Bends);
}

TEST_F(PoseTest, MoveByAcceptsOneOfTheFiguresOwnPoints) {
  TFigure f = StartupChain();
  f.MoveBy(f.Points[0]);  // by value: the root's own position, taken before anything moves
  EXPECT_EQ(f.Points[0], (TRealPoint{20, 620}));
  // 328 + 10 = 338. A shift read again after the root had moved would be (20, 620) and give 348
  // here.
  EXPECT_EQ(f.Points[6], (TRealPoint{338, 620}));
}

TEST_F(PoseTest, SetScaleWithTheSameScaleKeepsThePose) {
  TFigure f = StartupManikin();
  const auto before = f.Points;
  // The scale replaces the old one and isn't multiplied into it: the figure stays at 1.4 and
  // doesn't grow to 1.96.
  f.SetScale(f.Scale);
  EXPECT_EQ(f.Points, before);
}

TEST_F(PoseTest, PlaceAtRebuildsFromTheRootKeepingAnglesAndBends) {
  TFigure f = StartupChain();
  f.Angles[2] = kPi / 2;
  f.Bends[3] = -1.0;
  f.PlaceAt({50, 60});
  EXPECT_EQ(f.Points[0], (TRealPoint{50, 60}));
  EXPECT_EQ(f.Angles[2], kPi / 2);
  EXPECT_EQ(f.Bends[3], -1.0);
  const TFigureType& t = FigureTypes[ChainType];
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const TRealPoint e =
        SegmentEnd(f.Points[t.Segments[i].StartVertex], f.Angles[i], f.Bends[i], 53);
    // Exact equality is fair, since the rebuild makes the same SegmentEnd call with the same
    // inputs. At scale 1 the length stays 53.
    EXPECT_EQ(f.Points[i + 1], e);
  }
}

}  // namespace
