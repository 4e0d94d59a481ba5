// Handle hit test: open square boxes about the vertices, their sizes, and which handle wins where
// boxes overlap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "BuiltinTypes.h"
#include "FigureUnit.h"
#include "StartupScene.h"

namespace {

using HitTest = StartupScene;

// The expected answer is the index of the segment that ends at the hit vertex, so vertex 4 of the
// manikin answers 3. The root ends no segment and has GripRoot instead.
struct Case {
  const char* name;
  TPoint p;
  std::int16_t expected;
};

void ExpectHits(const TFigure& f, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.HandleAt(c.p), c.expected);
  }
}

TEST_F(HitTest, StartupBoxEdgesAreOutside) {
  ExpectHits(manikin, {
                          {"root, 4 right of it", {174, 170}, GripRoot},
                          {"root, 4 left and 4 down", {166, 174}, GripRoot},
                          {"root, exactly h = 5 right", {175, 170}, GripNone},
                          {"root, exactly h = 5 up", {170, 165}, GripNone},
                          {"the head's lower end has no handle", {170, 62}, GripNone},
                          {"the neck's end, on the head's top", {170, 34}, 1},
                          {"far off the surface", {-1000, 5000}, GripNone},
                      });
  // The first joint is at x = 10 + 53 = 63, so 67 lies 4 away and inside 4.8, while 68 lies 5 away
  // and outside. The last joint is at 10 + 6 * 53 = 328.
  ExpectHits(chain, {
                        {"first joint, h = 4.8: 4 right", {67, 310}, 0},
                        {"first joint, 4 left and 4 up", {59, 306}, 0},
                        {"first joint, 5 right", {68, 310}, GripNone},
                        {"last joint", {328, 310}, 5},
                        {"between two joints", {90, 310}, GripNone},
                    });
}

TEST_F(HitTest, VertexOffThePixelGridHasATenByTenBox) {
  // Vertex 4, the end of segment 3, lies at (132.381919, 118.018083) with h = 5.
  for (int y = 105; y <= 130; ++y) {
    for (int x = 120; x <= 145; ++x) {
      SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
      // The open interval 127.38 < x < 137.38 holds the whole numbers 128 to 137, and 113.02 < y <
      // 123.02 holds 114 to 123, ten each way.
      const bool inside = 128 <= x && x <= 137 && 114 <= y && y <= 123;
      EXPECT_EQ(manikin.HandleAt({x, y}), inside ? 3 : GripNone);
    }
  }
}

TEST_F(HitTest, HeadEndIsNeverFound) {
  // Even with the neck's and torso's handles moved away, the box of vertex 3 answers nothing.
  manikin.Points[1] = {0, 0};
  manikin.Points[2] = {0, 0};
  // Offsets up to 6 reach past the largest half-size of 5, so the scan covers the entire area
  // where a handle could answer.
  for (int dy = -6; dy <= 6; ++dy) {
    for (int dx = -6; dx <= 6; ++dx) {
      EXPECT_EQ(manikin.HandleAt({170 + dx, 62 + dy}), GripNone) << dx << ", " << dy;
    }
  }
}

TEST_F(HitTest, OverlapsGoToTheHigherIndexAndJointsBeatTheRoot) {
  manikin.Points[5] = {manikin.Points[4].X + 4, manikin.Points[4].Y};  // segment 4's end
  const TRealPoint v4 = manikin.Points[4];
  // The boxes span x from 127.38 to 137.38 and from 131.38 to 141.38. Pixel 134 is in both and
  // goes to segment 4, while 129 is only in the first.
  ExpectHits(manikin, {
                          {"in both boxes of segments 3 and 4", {int(v4.X) + 2, int(v4.Y)}, 4},
                          {"only in segment 3's box", {int(v4.X) - 3, int(v4.Y)}, 3},
                      });
  chain.Points[1] = {13, 310};  // the first joint 3 pixels right of the root
  // The joint's box spans 8.2 to 17.8 and the root's 5 to 15, so x = 12 is in both and x = 7 only
  // in the root's.
  ExpectHits(chain, {
                        {"in the root's and the first joint's box", {12, 310}, 0},
                        {"only in the root's box", {7, 310}, GripRoot},
                    });
}

TEST_F(HitTest, BoxSizesFollowScaleAndWidth) {
  struct SizeCase {
    const char* name;
    float scale;
    float width;     // of every chain segment
    TPoint inside;   // relative to the vertex
    TPoint outside;  // relative to the vertex
    std::size_t vertex;
  };
  // The root's box is 10 * scale wide, held between 4 and 10, and h is half of that. A joint's h
  // is 0.8 * width, held between 2 and 5. Each outside point is on the edge or on the first pixel
  // beyond it.
  const SizeCase cases[] = {
      {"root at scale 0.3: 3 is raised to 4, h = 2", 0.3f, 6, {1, 1}, {2, 0}, 0},
      {"root at scale 0.75: h = 3.75, not rounded", 0.75f, 6, {3, -3}, {4, 0}, 0},
      {"root at scale 2: 20 is lowered to 10, h = 5", 2, 6, {4, 4}, {0, 5}, 0},
      {"joint of width 0: h = 2", 1, 0, {1, -1}, {-2, 0}, 1},
      {"joint of width 1: 0.8 is raised to 2", 1, 1, {-1, 1}, {0, 2}, 1},
      {"joint of width 4: h = 3.2", 1, 4, {3, 3}, {4, 0}, 1},
      {"joint of width 20: 16 is lowered to 5", 1, 20, {-4, -4}, {5, 0}, 1},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The widths live in the shared type table, so each case overwrites what the one before it
    // left there.
    for (TSegmentStruct& seg : FigureTypes[ChainType].Segments) seg.Width = c.width;
    TFigure f;
    f.SetType(ChainType);
    f.MoveBy(RealPoint(100, 100));
    f.SetScale(c.scale);
    const std::int16_t expected = c.vertex == 0 ? GripRoot : std::int16_t(c.vertex - 1);
    const TRealPoint q = f.Points[c.vertex];
    // The conversion to int below drops fractions. Off the grid, the offsets would no longer be
    // measured from the vertex itself.
    ASSERT_TRUE(q.X == std::floor(q.X) && q.Y == std::floor(q.Y)) << "on a whole pixel";
    const int x = int(q.X), y = int(q.Y);
    EXPECT_EQ(f.HandleAt({x + c.inside.X, y + c.inside.Y}), expected);
    EXPECT_EQ(f.HandleAt({x + c.outside.X, y + c.outside.Y}), GripNone);
  }
}

}  // namespace
