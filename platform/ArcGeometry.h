// The chords that stand for a circular arc: how many a circle of some radius needs over a sweep,
// and where their ends lie. Plain C++, so it is tested without Qt; the raster canvas fills and
// strokes through them.
#pragma once

#include <cmath>
#include <cstddef>

/// How far the chords may stray inside the circle, in device pixels: finer than Qt's own flattening
/// of curves, so that they paint what a curve did.
inline constexpr long double kArcTolerance = 1.0L / 16;

/// The number of chords that follow a circle of that radius over that sweep (radians) to within
/// kArcTolerance, at least one; 0 where that would be more than `most`, or for a radius or sweep
/// that is not a number.
std::size_t Chords(long double radius, long double sweep, std::size_t most);

/// Writes the ends of `chords` (at least one) equal chords of the circle of that radius about
/// (cx, cy), from angle `from` through `sweep` (radians, counterclockwise on the screen, so y is
/// cy - radius sin), as Point(x, y) with x and y rounded to double; the first and last point
/// only if `ends`. Returns the place after the last point written: chords + 1 points with the
/// ends, chords - 1 without.
template <class Point>
Point* CirclePoints(Point* out, long double cx, long double cy, long double radius,
                    long double from, long double sweep, std::size_t chords, bool ends) {
  // Turning one vector by a fixed step keeps to two sines and cosines per call; in long double
  // the error after a thousand steps stays below a millionth of a pixel on any radius.
  const long double step = sweep / static_cast<long double>(chords);
  const long double cosStep = std::cos(step);
  const long double sinStep = std::sin(step);
  long double c = std::cos(from);
  long double s = std::sin(from);
  for (std::size_t k = 0; k <= chords; ++k) {
    if (ends || (k != 0 && k != chords)) {
      *out++ = Point(static_cast<double>(cx + radius * c), static_cast<double>(cy - radius * s));
    }
    const long double turned = c * cosStep - s * sinStep;
    s = s * cosStep + c * sinStep;
    c = turned;
  }
  return out;
}
