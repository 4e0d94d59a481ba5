// Figure types: construction, resizing with zero fill, AddSegment's bookkeeping, and the two
// built-in skeletons.
#include <gtest/gtest.h>

#include <vector>

#include "BuiltinTypes.h"
#include "FigureTypeUnit.h"

namespace {

using Children = std::vector<std::uint8_t>;

// Both children and parent are segment indices, not vertex indices. A parent of 0 is ambiguous:
// the root has it, and so does the vertex that ends segment 0. ChildCount is stored apart from the
// list, so the two are compared as well.
void ExpectVertex(const TVertexStruct& v, const Children& children, int parent) {
  EXPECT_EQ(v.ChildCount, children.size());
  EXPECT_EQ(v.Children, children);
  EXPECT_EQ(v.ParentSegment, parent);
}

TEST(FigureType, NewTypeHasOneVertexAndNoSegments) {
  TFigureType t;
  // A type with n segments has n + 1 vertices, because each segment brings its own end vertex and
  // the root is there from the start.
  EXPECT_EQ(t.SegmentCount, 0);
  EXPECT_TRUE(t.Segments.empty());
  ASSERT_EQ(t.Vertices.size(), 1u);
  ExpectVertex(t.Vertices[0], {}, 0);
}

TEST(FigureType, SetSegmentCountZeroFillsNewEntriesAndKeepsOldOnes) {
  TFigureType t;
  t.SetSegmentCount(1);
  ASSERT_EQ(t.Segments.size(), 1u);
  ASSERT_EQ(t.Vertices.size(), 2u);
  const TSegmentStruct& s = t.Segments[0];
  EXPECT_EQ(s.StartVertex, 0);
  EXPECT_EQ(s.EndVertex, 0);  // not filled in: the builder writes it
  EXPECT_EQ(s.Length, 0.0f);
  EXPECT_EQ(s.Angle, 0.0);
  EXPECT_EQ(s.Width, 0.0f);
  EXPECT_EQ(s.Kind, skStroke);
  EXPECT_EQ(s.NoHandle, 0);
  ExpectVertex(t.Vertices[1], {}, 0);

  // SetSegmentCount(1) counts as one segment in use, so this one is appended as segment 1 and ends
  // at the new vertex 2. Growing to 5 must keep it and its links.
  t.AddSegment(1, skDisc, 7, 3, 0.5, 1);
  t.SetSegmentCount(5);
  EXPECT_EQ(t.Segments.size(), 5u);
  EXPECT_EQ(t.Vertices.size(), 6u);
  EXPECT_EQ(t.Segments[1].Length, 7.0f);
  EXPECT_EQ(t.Segments[1].EndVertex, 2);
  ExpectVertex(t.Vertices[1], {1}, 0);
  ExpectVertex(t.Vertices[2], {}, 1);
  EXPECT_EQ(t.Segments[4].EndVertex, 0);

  // Shrinking drops the trailing entries but leaves the child lists of the rest alone.
  t.SetSegmentCount(1);
  EXPECT_EQ(t.Vertices.size(), 2u);
  ExpectVertex(t.Vertices[1], {1}, 0);
}

TEST(FigureType, AddSegmentLinksTheNewVertexAndListsChildrenInCallOrder) {
  TFigureType t;
  t.AddSegment(0, skStroke, 10, 2, 1.25, 0);  // unlike the built-in types, 0 is a child of 0
  t.AddSegment(1, skStroke, 20, 3, 2.5, 1);
  t.AddSegment(1, skDisc, 30, 4, -1.0, 0);
  t.AddSegment(0, skStroke, 40, 5, 3.0, 0);

  EXPECT_EQ(t.SegmentCount, 4);
  ASSERT_EQ(t.Segments.size(), 4u);
  ASSERT_EQ(t.Vertices.size(), 5u);
  // Segments 0 and 3 start at the root, with the two segments of vertex 1 added in between, so the
  // list follows the order of the calls even when they alternate between vertices.
  ExpectVertex(t.Vertices[0], {0, 3}, 0);
  ExpectVertex(t.Vertices[1], {1, 2}, 0);
  ExpectVertex(t.Vertices[2], {}, 1);
  ExpectVertex(t.Vertices[3], {}, 2);
  ExpectVertex(t.Vertices[4], {}, 3);

  // The third call made segment 2, which ends at vertex 3. Its angle of -1.0 is kept as given and
  // isn't folded into a positive range.
  const TSegmentStruct& s = t.Segments[2];
  EXPECT_EQ(s.StartVertex, 1);
  EXPECT_EQ(s.EndVertex, 3);
  EXPECT_EQ(s.Length, 30.0f);
  EXPECT_EQ(s.Width, 4.0f);
  EXPECT_EQ(s.Angle, -1.0);
  EXPECT_EQ(s.Kind, skDisc);
  EXPECT_EQ(s.NoHandle, 0);
  EXPECT_EQ(t.Segments[1].NoHandle, 1);
}

TEST(FigureType, TwoHundredFiftyFiveSegmentsFit) {
  TFigureType t;
  // Each segment starts at the vertex the previous one ended at, so start vertex i exists by the
  // time of call i. The last segment, 254, ends at vertex 255, the largest index a byte can hold.
  for (int i = 0; i < 255; ++i) t.AddSegment(static_cast<std::uint8_t>(i), skStroke, 1, 1, 0, 0);
  EXPECT_EQ(t.SegmentCount, 255);
  EXPECT_EQ(t.Vertices.size(), 256u);
  EXPECT_EQ(t.Segments[254].EndVertex, 255);
  ExpectVertex(t.Vertices[255], {}, 254);
}

// No end vertex is listed, since segment k of a built-in type ends at vertex k + 1.
struct SegmentRow {
  int start;
  float length;
  double angle;  // the double nearest the exact multiple of pi
  float width;
  std::uint8_t kind;
  std::uint8_t noHandle;
};

TEST(BuiltinTypes, ManikinSegmentsAreTheTable) {
  BuildFigureTypes();
  ASSERT_EQ(FigureTypes.size(), 2u);
  const TFigureType& t = FigureTypes[ManikinType];
  // With y pointing down, 4.71 (3 pi / 2) is up and 1.57 (pi / 2) is down. Left and right limbs
  // mirror each other, so their angles add up to pi, as in 3 pi / 4 + pi / 4. The disc is the one
  // segment without a handle.
  const SegmentRow rows[] = {
      {0, 64, 4.7123889803846897, 14, skStroke, 0},  {1, 33, 4.7123889803846897, 14, skStroke, 0},
      {2, 20, 1.5707963267948966, 20, skDisc, 1},    {1, 38, 2.3561944901923448, 14, skStroke, 0},
      {1, 38, 0.78539816339744828, 14, skStroke, 0}, {4, 40, 2.0943951023931957, 14, skStroke, 0},
      {5, 40, 1.0471975511965979, 14, skStroke, 0},  {0, 50, 1.9634954084936207, 14, skStroke, 0},
      {0, 50, 1.1780972450961724, 14, skStroke, 0},  {8, 50, 1.9634954084936207, 14, skStroke, 0},
      {9, 50, 1.1780972450961724, 14, skStroke, 0},
  };
  // The counts are asserted because the loop below indexes these arrays, and a short one must end
  // the test before it is read.
  ASSERT_EQ(t.SegmentCount, 11);
  ASSERT_EQ(t.Segments.size(), 11u);
  ASSERT_EQ(t.Vertices.size(), 12u);
  for (std::size_t k = 0; k < 11; ++k) {
    SCOPED_TRACE(k);
    const TSegmentStruct& s = t.Segments[k];
    EXPECT_EQ(s.StartVertex, rows[k].start);
    EXPECT_EQ(s.EndVertex, k + 1);
    EXPECT_EQ(s.Length, rows[k].length);
    EXPECT_EQ(s.Angle, rows[k].angle);  // bit for bit
    EXPECT_EQ(s.Width, rows[k].width);
    EXPECT_EQ(s.Kind, rows[k].kind);
    EXPECT_EQ(s.NoHandle, rows[k].noHandle);
  }
}

TEST(BuiltinTypes, ManikinVertexTreeLeavesTheTorsoOutOfTheRootsChildren) {
  BuildFigureTypes();
  const TFigureType& t = FigureTypes[ManikinType];
  // Segment 0 starts at vertex 0 yet is missing from its list, so a walk down from the root
  // reaches segments 7 to 10 but not the torso or what hangs on it. Vertex 1 still names segment 0
  // as its parent.
  const Children children[] = {{7, 8}, {1, 3, 4}, {2}, {}, {5}, {6}, {}, {}, {9}, {10}, {}, {}};
  const int parents[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (std::size_t v = 0; v < 12; ++v) {
    SCOPED_TRACE(v);
    ExpectVertex(t.Vertices[v], children[v], parents[v]);
  }
}

TEST(BuiltinTypes, ChainIsSixEqualSegmentsInARow) {
  BuildFigureTypes();
  const TFigureType& t = FigureTypes[ChainType];
  ASSERT_EQ(t.SegmentCount, 6);
  ASSERT_EQ(t.Vertices.size(), 7u);
  for (std::size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const TSegmentStruct& s = t.Segments[k];
    EXPECT_EQ(s.StartVertex, k);
    EXPECT_EQ(s.EndVertex, k + 1);
    EXPECT_EQ(s.Length, 53.0f);
    EXPECT_EQ(s.Angle, 0.0);
    EXPECT_EQ(s.Width, 6.0f);
    EXPECT_EQ(s.Kind, skStroke);
    EXPECT_EQ(s.NoHandle, 0);
  }
  // As in the manikin, segment 0 isn't listed under the root. Vertices 1 to 5 each list the one
  // segment that starts there, and the last vertex lists none.
  ExpectVertex(t.Vertices[0], {}, 0);
  for (std::size_t v = 1; v <= 5; ++v)
    ExpectVertex(t.Vertices[v], {static_cast<std::uint8_t>(v)}, static_cast<int>(v) - 1);
  ExpectVertex(t.Vertices[6], {}, 5);
}

TEST(BuiltinTypes, BuildingTwiceGivesTheSameTypes) {
  BuildFigureTypes();
  BuildFigureTypes();
  // The second build replaces the first. Appending would give 4 types, and adding links again
  // would give the root 7, 8, 7, 8.
  EXPECT_EQ(FigureTypes.size(), 2u);
  EXPECT_EQ(FigureTypes[ManikinType].Vertices[0].Children, (Children{7, 8}));
}

}  // namespace
