/*
 * Grows a type's tree one segment at a time, keeping each vertex's child list in step with the
 * segments' start indices.
 */
#include "FigureTypeUnit.h"

#include <cassert>
#include <cstddef>

std::vector<TFigureType> FigureTypes;

TFigureType::TFigureType() { SetSegmentCount(0); }

void TFigureType::SetSegmentCount(std::uint8_t n) {
  SegmentCount = n;
  Segments.resize(n);
  Vertices.resize(std::size_t{n} + 1);
}

void TFigureType::AddSegment(std::uint8_t StartVertex, std::uint8_t Kind, float Length, float Width,
                             double Angle, std::uint8_t NoHandle) {
  // An index byte cannot name a 256th segment, and the start vertex must already exist.
  assert(SegmentCount < 255 && StartVertex <= SegmentCount);
  // Both vectors may reallocate here, so references into them are taken only afterwards.
  SetSegmentCount(static_cast<std::uint8_t>(SegmentCount + 1));
  const std::uint8_t n = SegmentCount;
  // With two segments present, n becomes 3: the new segment has index 2 and ends at vertex 3.
  const auto index = static_cast<std::uint8_t>(n - 1);

  TSegmentStruct& seg = Segments[index];
  seg.StartVertex = StartVertex;
  seg.EndVertex = n;
  seg.Length = Length;
  seg.Width = Width;
  seg.Angle = Angle;
  seg.Kind = Kind;
  seg.NoHandle = NoHandle;

  TVertexStruct& end = Vertices[n];
  end.ChildCount = 0;
  end.Children.clear();
  end.ParentSegment = index;

  // StartVertex is at most n - 1, so this is never the vertex just cleared.
  TVertexStruct& start = Vertices[StartVertex];
  start.Children.push_back(index);
  start.ChildCount = static_cast<std::uint8_t>(start.Children.size());
}
