// Figures: posable instances of a figure type, and the plane geometry they rest on.
//
// Sections: plane geometry (FigureGeometry.cpp), pose and SegmentEnd (FigurePose.cpp), handle
// dragging (FigureDrag.cpp), drawing (FigureDraw.cpp), hit test (FigureHitTest.cpp).
//
// Conventions. Coordinates are surface pixels, origin top left, y downwards. Angles are radians;
// the direction of angle a is (cos a, sin a): 0 points along +x, positive angles turn towards +y,
// which is clockwise on the screen (pi/2 points down, -pi/2 up). A bend is a segment's total
// turning along its arc: 0 is straight, positive curves clockwise on the screen, and the direction
// at the segment's end is its angle plus its bend.
//
// Precision. Arithmetic is done in long double (x86-64 extended, 64-bit significand) and rounded
// once to the width of whatever receives the value: float where a value is single precision
// (points built by RealPoint, DotProduct, scaled lengths of the forward pass, handle sizes),
// double for positions, angles and bends.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "FigureTypeUnit.h"
#include "Graphics.h"
#include "Numeric.h"

/// A point or vector in surface pixels.
struct TRealPoint {
  double X = 0;
  double Y = 0;
  friend bool operator==(const TRealPoint&, const TRealPoint&) = default;
};

/// Whether two doubles are the same to the last bit: a zero's sign and a NaN's payload count.
inline bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
/// Whether two points are the same to the last bit.
inline bool SameBits(TRealPoint a, TRealPoint b) { return SameBits(a.X, b.X) && SameBits(a.Y, b.Y); }

/// (x, y), each single value widened to double without change.
TRealPoint RealPoint(float x, float y);
/// A + B, each coordinate rounded once to single precision.
TRealPoint AddPoints(TRealPoint A, TRealPoint B);
/// A - B, the vector from B to A, each coordinate rounded once to single precision.
TRealPoint SubPoints(TRealPoint A, TRealPoint B);
/// P times f, each coordinate rounded once to single precision.
TRealPoint ScalePoint(TRealPoint P, float f);
/// A.X * B.X + A.Y * B.Y, rounded once to single precision.
float DotProduct(TRealPoint A, TRealPoint B);
/// The angle of the vector from A to B, in (-pi, pi]; 0 when A == B; +pi straight to the left.
double DirectionTo(TRealPoint A, TRealPoint B);

/// End point of a segment that leaves S in direction a (radians), turns by the bend b along its
/// arc and has arc length L (pixels). b == 0 is straight; otherwise a circular arc of radius
/// L / b whose centre lies on the side it curves to.
TRealPoint SegmentEnd(TRealPoint S, double a, double b, double L);

/// Writes the readout of a dragged segment into the main window's caption, if there is one: its
/// direction and bend in degrees, three significant digits each, joined by " , " ("-45 , 0").
void ShowReadout(double angle, double bend);

/// The least nonzero bend, in radians, that a drag gives a segment; why, in the README's "Numbers".
inline constexpr double kSmallestDragBend = 2e-8;

/// Whether a drag of a stroke bends it rather than turns it: Caps Lock itself held down (a lit
/// light alone does not count), or the key in B's place, which locks nothing.
bool BendKeyHeld();

/// The diameter of the joint handle on the end of segment `seg` of a figure at `scale`, before it
/// is rounded: Width x scale x 1.6 in single precision, clamped to 4 .. 10 pixels. The dot is drawn
/// with it rounded; the hit box is the open square of half of it about the vertex.
float JointHandleSize(const TSegmentStruct& seg, float scale);
/// The root handle's diameter before it is rounded: 10 x scale, clamped to 4 .. 10 pixels. Drawn
/// rounded; the hit box is the open square of half of it.
Ext RootHandleSize(float scale);

/// Answers of TFigure::HandleAt besides a segment index.
inline constexpr std::int16_t GripRoot = -1;  ///< the root handle
inline constexpr std::int16_t GripNone = -2;  ///< no handle

/// One figure: a type, by index into FigureTypes, and a pose.
///
/// Invariant once bound (SetType has run): for every segment i,
/// Points[EndVertex] == SegmentEnd(Points[StartVertex], Angles[i], Bends[i], Length * Scale),
/// up to the last bits. Preconditions of every operation: the figure is bound, its type has 1 to
/// 255 segments, and segment indices are valid.
class TFigure {
 public:
  std::uint8_t TypeIndex = 0;      ///< index in FigureTypes
  float Scale = 1.0f;              ///< arc lengths are Length * Scale; widths scale with it
  TColor Color = clBlack;          ///< pen colour of the segments
  std::vector<TRealPoint> Points;  ///< SegmentCount + 1 vertex positions; 0 is the root
  std::vector<double> Angles;      ///< direction of each segment at its start vertex, absolute
  std::vector<double> Bends;       ///< total turning of each segment along its arc; 0 straight

  /// Binds to FigureTypes[typeIndex] and resets the pose: the type's angles, no bends, the root
  /// at the origin. Scale and Color are kept.
  void SetType(std::uint8_t typeIndex);
  /// Puts the root at P and recomputes every other vertex.
  void PlaceAt(TRealPoint P);
  /// Sets Scale to f and recomputes every vertex but the root, about which the figure grows.
  void SetScale(float f);
  /// Moves every vertex, the root included, by D. Angles and bends stay.
  void MoveBy(TRealPoint D);

  /// Answer to a drag of the joint handle on SegmentIndex's end vertex towards MousePoint: turns
  /// the segment about its start vertex, or with Caps Lock held bends it into an arc of the same
  /// length, carries everything below it along rigidly and writes the readout into the main
  /// window's caption. WasBent: the segment's bend was not 0 when the button went down.
  void DragHandle(std::uint8_t SegmentIndex, TRealPoint MousePoint, bool WasBent);
  /// Adds DeltaAngle to the direction of SegmentIndex and every segment below it, recomputing
  /// their end vertices depth first.
  void TurnSubtree(std::uint8_t SegmentIndex, double DeltaAngle);
  /// TurnSubtree, except that below segment Later (SegmentIndex itself or one below it) only the
  /// directions turn and the vertices stay where they are: for a caller that turns Later next, so
  /// that its part is placed once. Turning Later then gives every value TurnSubtree twice would.
  void TurnSubtreeBefore(std::uint8_t SegmentIndex, double DeltaAngle, std::uint8_t Later);

  /// Strokes every segment in Color; Zoom multiplies all coordinates about the origin.
  void Draw(TCanvas& canvas, float Zoom) const;
  /// Strokes one segment with the pen colour that is set.
  void DrawSegment(std::uint8_t SegmentIndex, TCanvas& canvas, float Zoom) const;
  /// Dots on the root (RootHandleColor) and on every joint with a handle (JointColor), on Points.
  void DrawHandles(TCanvas& canvas, TColor JointColor, TColor RootHandleColor) const;
  /// The diameter in whole pixels of the dot DrawHandles puts on the end of SegmentIndex, were it
  /// to have a handle: from 4 to 10, growing with the segment's width and the figure's scale.
  std::int32_t JointDotWidth(std::uint8_t SegmentIndex) const;

  /// The handle under HitPoint: a segment index (its end vertex's joint handle), GripRoot or
  /// GripNone. Joints win over the root, and of two joints the higher segment index.
  std::int16_t HandleAt(TPoint HitPoint) const;

 private:
  /// Recomputes every vertex but the root in index order, with scaled lengths Length * f rounded
  /// to single precision.
  void ForwardPass(float f);
};
