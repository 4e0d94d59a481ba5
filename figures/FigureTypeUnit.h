// Figure types: the skeletons that figures are made from. A type is a tree of vertices joined by
// segments, hanging from vertex 0 (the root). Built once at start-up, only read afterwards.
#pragma once

#include <cstdint>
#include <vector>

/// Segment kinds.
inline constexpr std::uint8_t skStroke = 0;  ///< drawn as a line or an arc
inline constexpr std::uint8_t skDisc = 1;    ///< drawn as a disc whose diameter is the segment

/// One segment of a type. Segment k ends at vertex k + 1 and starts at a vertex of index <= k.
struct TSegmentStruct {
  std::uint8_t StartVertex = 0;  ///< the vertex the segment starts at and turns about
  std::uint8_t EndVertex = 0;    ///< always the segment's index + 1 once the segment is filled in
  float Length = 0;              ///< arc length in pixels at scale 1, straight or bent alike
  double Angle = 0;              ///< initial direction at the start, radians, absolute, +y is +pi/2
  float Width = 0;               ///< stroke width in pixels at scale 1; exactly 0: not drawn
  std::uint8_t Kind = skStroke;  ///< skStroke or skDisc
  std::uint8_t NoHandle = 0;     ///< 1: the end vertex has no handle
};

/// One vertex of a type.
struct TVertexStruct {
  std::uint8_t ChildCount = 0;         ///< number of entries in Children
  std::vector<std::uint8_t> Children;  ///< segments starting here, in the order they were added
  std::int16_t ParentSegment = 0;      ///< the segment ending here; nothing reads it
};

/// A skeleton: SegmentCount segments and SegmentCount + 1 vertices, vertex 0 the root.
class TFigureType {
 public:
  std::uint8_t SegmentCount = 0;
  std::vector<TVertexStruct> Vertices;
  std::vector<TSegmentStruct> Segments;

  /// An empty type: no segments, one vertex without children.
  TFigureType();

  /// Resizes to n segments and n + 1 vertices. Existing entries keep their contents; new entries
  /// are all zero (so a new segment starts and ends at vertex 0 until its fields are written).
  void SetSegmentCount(std::uint8_t n);

  /// Appends a segment from the existing vertex StartVertex to a new vertex, and lists it as the
  /// last child of StartVertex. Precondition: StartVertex <= SegmentCount < 255.
  void AddSegment(std::uint8_t StartVertex, std::uint8_t Kind, float Length, float Width,
                  double Angle, std::uint8_t NoHandle);
};

/// Every figure type of the program; a type's index here is what figures store. Empty until the
/// main window builds the built-in types; released when the program ends.
extern std::vector<TFigureType> FigureTypes;
