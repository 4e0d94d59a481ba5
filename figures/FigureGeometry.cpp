// Plane geometry. Each function rounds each result value exactly once.
#include <cmath>

#include "FigureUnit.h"
#include "Numeric.h"

TRealPoint RealPoint(float x, float y) { return TRealPoint{x, y}; }

TRealPoint AddPoints(TRealPoint A, TRealPoint B) {
  return RealPoint(static_cast<float>(Ext{A.X} + B.X), static_cast<float>(Ext{A.Y} + B.Y));
}

TRealPoint SubPoints(TRealPoint A, TRealPoint B) {
  return RealPoint(static_cast<float>(Ext{A.X} - B.X), static_cast<float>(Ext{A.Y} - B.Y));
}

TRealPoint ScalePoint(TRealPoint P, float f) {
  return RealPoint(static_cast<float>(Ext{P.X} * f), static_cast<float>(Ext{P.Y} * f));
}

float DotProduct(TRealPoint A, TRealPoint B) {
  return static_cast<float>(Ext{A.X} * B.X + Ext{A.Y} * B.Y);
}

double DirectionTo(TRealPoint A, TRealPoint B) {
  // Adding +0 turns a -0 difference (from -0 - +0) into +0, so a vector straight to the left
  // always gives +pi and the result never reaches -pi.
  const Ext dy = (Ext{B.Y} - A.Y) + 0.0L;
  const Ext dx = Ext{B.X} - A.X;
  return static_cast<double>(std::atan2(dy, dx));
}
