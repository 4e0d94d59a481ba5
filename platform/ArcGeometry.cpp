#include "ArcGeometry.h"

#include <algorithm>

std::size_t Chords(long double radius, long double sweep, std::size_t most) {
  // A chord through angle a falls short of the circle by r (1 - cos(a / 2)) at its middle.
  const long double widest = 2 * std::acos(1 - std::min(kArcTolerance / radius, 1.0L));
  const long double chords = std::ceil(std::fabs(sweep) / widest);
  if (!(chords <= most)) return 0;
  return std::max<std::size_t>(1, static_cast<std::size_t>(chords));
}
