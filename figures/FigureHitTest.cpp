// Which handle of a figure lies under a pointer position.
#include <cstddef>

#include "FigureUnit.h"
#include "Numeric.h"

namespace {

// The open square of half-size h about q. The edges are compared in extended precision, so a
// point exactly h away along either axis is outside.
bool InBox(TRealPoint q, float h, TPoint p) {
  return Ext{q.X} - h < p.X && p.X < Ext{q.X} + h && Ext{q.Y} - h < p.Y && p.Y < Ext{q.Y} + h;
}

}  // namespace

std::int16_t TFigure::HandleAt(TPoint HitPoint) const {
  // Joints before the root and the higher segment index first: the handle taken is the one drawn
  // beneath where dots overlap.
  const TFigureType& type = FigureTypes[TypeIndex];
  for (std::size_t i = type.SegmentCount; i-- > 0;) {
    const TSegmentStruct& seg = type.Segments[i];
    if (seg.NoHandle != 0) continue;
    // Half the joint dot's diameter before rounding: halving a float is exact.
    const float h = JointHandleSize(seg, Scale) * 0.5f;
    if (InBox(Points[seg.EndVertex], h, HitPoint)) return static_cast<std::int16_t>(i);
  }
  // Half the root dot's diameter, not rounded.
  if (InBox(Points[0], static_cast<float>(RootHandleSize(Scale) * 0.5L), HitPoint)) return GripRoot;
  return GripNone;
}
