// The pose of a figure: binding, placing, scaling, moving, and the forward computation of vertex
// positions along straight and arced segments.
#include <cmath>
#include <cstddef>

#include "FigureUnit.h"
#include "Numeric.h"

TRealPoint SegmentEnd(TRealPoint S, double a, double b, double L) {
  const Ext sa = std::sin(Ext{a});
  const Ext ca = std::cos(Ext{a});
  if (b == 0) {
    return TRealPoint{static_cast<double>(S.X + ca * L), static_cast<double>(S.Y + sa * L)};
  }
  // Signed radius, positive when the arc curves towards positive angles; its centre is
  // S + R (-sin a, cos a), and the end is that centre plus R (sin(a + b), -cos(a + b)).
  const double R = static_cast<double>(Ext{L} / b);
  const Ext endAngle = Ext{a} + b;
  return TRealPoint{static_cast<double>(S.X + (std::sin(endAngle) - sa) * R),
                    static_cast<double>(S.Y - (std::cos(endAngle) - ca) * R)};
}

void TFigure::SetType(std::uint8_t typeIndex) {
  TypeIndex = typeIndex;
  const TFigureType& type = FigureTypes[TypeIndex];
  const std::size_t n = type.SegmentCount;
  Points.resize(n + 1);
  Angles.resize(n);
  Bends.resize(n);
  for (std::size_t i = 0; i < n; ++i) Angles[i] = type.Segments[i].Angle;
  for (double& bend : Bends) bend = 0;
  PlaceAt(RealPoint(0, 0));
}

void TFigure::PlaceAt(TRealPoint P) {
  Points[0] = P;
  ForwardPass(Scale);
}

void TFigure::SetScale(float f) {
  Scale = f;
  ForwardPass(f);
}

void TFigure::MoveBy(TRealPoint D) {
  for (TRealPoint& p : Points) {
    p.X = static_cast<double>(Ext{p.X} + D.X);
    p.Y = static_cast<double>(Ext{p.Y} + D.Y);
  }
}

void TFigure::ForwardPass(float f) {
  // One pass in index order suffices: segment i starts at a vertex of index <= i, which is the
  // root or the end of an earlier segment, already placed.
  const TFigureType& type = FigureTypes[TypeIndex];
  for (std::size_t i = 0; i < type.SegmentCount; ++i) {
    const TSegmentStruct& seg = type.Segments[i];
    const float L = static_cast<float>(Ext{seg.Length} * f);
    Points[seg.EndVertex] = SegmentEnd(Points[seg.StartVertex], Angles[i], Bends[i], L);
  }
}
