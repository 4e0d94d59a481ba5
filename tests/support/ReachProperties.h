// What every reach move must give, judged from the base pose and the pointer alone: the held end
// on the pointer or as near as the two chords allow on the line towards it, the joint on its side,
// lengths and bends kept, both subtrees moved rigidly, nothing else touched, no NaN. Shared by the
// reach tests and the soak.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "FigureUnit.h"
#include "Numeric.h"

namespace reach {

// Stored vertices of one segment placed by the start-up pass and by a turn differ by the rounding
// of the arc length to single precision, 6e-8 of it: a few millionths of a pixel on a limb of 100
// pixels, proportionally more on one the wheel made larger. Lengths are compared with room for
// that (LengthTolerance), positions that a reach computes with far less.
constexpr Ext kLandingTolerance = 1e-6L;
constexpr Ext kLengthTolerance = 1e-5L;

/// The room for lengths on a limb whose two chords add up to `span` pixels.
inline Ext LengthTolerance(Ext span) { return kLengthTolerance * std::max<Ext>(1, span / 100); }

struct Vec {
  Ext X = 0, Y = 0;
};
inline Vec Minus(TRealPoint a, TRealPoint b) { return {Ext{a.X} - b.X, Ext{a.Y} - b.Y}; }
inline Ext Cross(Vec u, Vec v) { return u.X * v.Y - u.Y * v.X; }
inline Ext Dot(Vec u, Vec v) { return u.X * v.X + u.Y * v.Y; }
inline Ext Length(Vec u) { return std::hypot(u.X, u.Y); }

// The segment that ends where segment i starts, or -1 when i starts at the root.
inline int UpperSegment(const TFigureType& type, std::uint8_t i) {
  return type.Segments[i].StartVertex == 0 ? -1 : type.Segments[i].StartVertex - 1;
}

// Whether a drag of segment i with Ctrl held reaches: it hangs from a segment, neither is a disc.
inline bool Reaches(const TFigure& f, std::uint8_t i) {
  const TFigureType& type = FigureTypes[f.TypeIndex];
  const int p = UpperSegment(type, i);
  return p >= 0 && type.Segments[static_cast<std::size_t>(p)].Kind != skDisc &&
         type.Segments[i].Kind != skDisc;
}

// below[k]: segment k is `top` or hangs from it, by the child lists.
inline std::vector<bool> Subtree(const TFigureType& type, std::size_t top) {
  std::vector<bool> below(type.SegmentCount, false);
  std::vector<std::size_t> todo{top};
  while (!todo.empty()) {
    const std::size_t k = todo.back();
    todo.pop_back();
    below[k] = true;
    const TVertexStruct& end = type.Vertices[type.Segments[k].EndVertex];
    for (std::size_t c = 0; c < end.ChildCount; ++c) todo.push_back(end.Children[c]);
  }
  return below;
}

// The distance from |x| to the next double up.
inline Ext Ulp(double x) {
  const double a = std::fabs(x);
  return Ext{std::nextafter(a, std::numeric_limits<double>::infinity())} - a;
}

// Empty when `now` is a sound reach of segment i of `base` towards T, `moves` moves after it,
// else what is wrong.
inline std::string Fault(const TFigure& base, const TFigure& now, std::uint8_t i, TRealPoint T,
                         std::size_t moves = 1) {
  const TFigureType& type = FigureTypes[base.TypeIndex];
  const auto p = static_cast<std::size_t>(UpperSegment(type, i));
  const std::size_t s = type.Segments[p].StartVertex, j = type.Segments[i].StartVertex,
                    e = type.Segments[i].EndVertex;
  std::ostringstream out;
  out.precision(17);

  for (std::size_t v = 0; v < now.Points.size(); ++v) {
    if (!std::isfinite(now.Points[v].X) || !std::isfinite(now.Points[v].Y)) {
      out << "vertex " << v << " is not finite";
      return out.str();
    }
  }
  const std::vector<bool> upper = Subtree(type, p), held = Subtree(type, i);
  for (std::size_t k = 0; k < type.SegmentCount; ++k) {
    if (!std::isfinite(now.Angles[k])) return "angle of segment " + std::to_string(k) + " is NaN";
    if (!SameBits(now.Bends[k], base.Bends[k])) return "bend of segment " + std::to_string(k);
    const std::size_t v = type.Segments[k].EndVertex;
    if (!upper[k] &&
        (!SameBits(now.Angles[k], base.Angles[k]) || !SameBits(now.Points[v], base.Points[v]))) {
      return "segment " + std::to_string(k) + " outside the reach moved";
    }
  }
  if (!SameBits(now.Points[0], base.Points[0]) || !SameBits(now.Points[s], base.Points[s])) {
    return "the root or the reach's fixed vertex moved";
  }
  for (const std::size_t k : {p, static_cast<std::size_t>(i)}) {
    // The double nearest -pi lies just inside -pi but reads -180: it must be stored as +pi.
    if (!(now.Angles[k] > -static_cast<double>(Pi) && now.Angles[k] <= Pi)) {
      out << "angle of segment " << k << " is " << now.Angles[k] << ", outside (-pi, pi]";
      return out.str();
    }
  }

  const TRealPoint S = base.Points[s];
  const Vec upper0 = Minus(base.Points[j], S), held0 = Minus(base.Points[e], base.Points[j]);
  const Vec upper1 = Minus(now.Points[j], S), held1 = Minus(now.Points[e], now.Points[j]);
  const Ext a = Length(upper0), b = Length(held0);
  const Ext lengthTolerance = LengthTolerance(a + b);
  if (std::fabs(Length(upper1) - a) > lengthTolerance ||
      std::fabs(Length(held1) - b) > lengthTolerance) {
    out << "chord lengths " << Length(upper1) << ", " << Length(held1) << " were " << a << ", "
        << b;
    return out.str();
  }
  const int side = Cross(upper0, held0) < 0 ? -1 : 1;
  // Stretched or folded the three lie on one line, up to the rounding of the positions: the cross
  // product over a chord is the distance of a vertex from the other chord's line.
  if (side * Cross(upper1, held1) < -kLandingTolerance * (a + b)) {
    out << "the joint went over to the other side: (J - S) x (E - J) was " << Cross(upper0, held0)
        << ", is " << Cross(upper1, held1);
    return out.str();
  }

  // The end: on the pointer within reach, else on the line from S towards the pointer (or along
  // p's chord when the pointer is on S) at the nearest distance the chords span.
  const Vec toT = Minus(T, S), toE = Minus(now.Points[e], S);
  const Ext d = Length(toT);
  const Vec unit = d > 0 ? Vec{toT.X / d, toT.Y / d}
                         : Vec{std::cos(Ext{base.Angles[p]} + base.Bends[p] / 2),
                               std::sin(Ext{base.Angles[p]} + base.Bends[p] / 2)};
  const Ext nearest = std::fabs(a - b), farthest = a + b;
  const Ext want = std::min(std::max(d, nearest), farthest);
  const bool landed = Length(Minus(now.Points[e], T)) <= kLandingTolerance;
  const bool onLine = std::fabs(Cross(unit, toE)) <= kLandingTolerance &&
                      std::fabs(Cross(unit, upper1)) <= kLandingTolerance &&
                      std::fabs(Dot(unit, toE) - want) <= lengthTolerance;
  // Within the length tolerance of a limit either is right: a pointer a hair inside it is reached
  // with the joint still off the line by up to sqrt(2ab/(a+b) times the hair), which is far more
  // than the landing tolerance.
  const bool inside = d > nearest + lengthTolerance && d < farthest - lengthTolerance;
  const bool outside = d < nearest - lengthTolerance || d > farthest + lengthTolerance;
  if (inside && !landed) {
    out << "the end (" << now.Points[e].X << ", " << now.Points[e].Y << ") missed the pointer";
    return out.str();
  }
  if (!inside && !onLine && (outside || !landed)) {
    out << "out of reach, the end (" << now.Points[e].X << ", " << now.Points[e].Y
        << ") and the joint are not on the line towards the pointer at " << want;
    return out.str();
  }

  // Both subtrees rigid: every segment that hangs from p outside i's subtree turned by as much as
  // p, every one below i by as much as i (angles may differ by whole turns; a chord can be too
  // short to measure a turn by), and each of them, p and i included, still ends where its start,
  // angle and bend put it.
  const Ext upperTurn = Ext{now.Angles[p]} - base.Angles[p];
  const Ext heldTurn = Ext{now.Angles[i]} - base.Angles[i];
  for (std::size_t k = 0; k < type.SegmentCount; ++k) {
    if (!upper[k]) continue;
    const Ext turn = held[k] ? heldTurn : upperTurn;
    // Each move rounds every angle it turns to double. Nothing brings an angle that a turn carries
    // along back within a turn, so far down a long chain, over millions of turns above it, one
    // gathers millions of radians, where that rounding is more than 1e-9 (seen: 8.4e6, a double
    // apart every 1.9e-9).
    const std::size_t r = held[k] ? +i : p;
    const Ext room = 1e-9L + 2 * static_cast<Ext>(moves) *
                                 (Ulp(base.Angles[k]) + Ulp(now.Angles[k]) +
                                  Ulp(base.Angles[r]) + Ulp(now.Angles[r]));
    if (k != p && k != i &&
        std::fabs(std::remainder(Ext{now.Angles[k]} - base.Angles[k] - turn, 2 * Pi)) > room) {
      out << "segment " << k << " did not turn with segment " << (held[k] ? +i : p) << ": from "
          << base.Angles[k] << " to " << now.Angles[k] << ", where that one turned by " << turn;
      return out.str();
    }
    const TSegmentStruct& seg = type.Segments[k];
    const double L = static_cast<double>(seg.Length) * now.Scale;
    const TRealPoint start = now.Points[seg.StartVertex];
    const TRealPoint want = SegmentEnd(start, now.Angles[k], now.Bends[k], L);
    const Ext size = std::max({Ext{1}, std::fabs(Ext{start.X}), std::fabs(Ext{start.Y}), Ext{L}});
    if (Length(Minus(now.Points[seg.EndVertex], want)) > 1e-9L * size) {
      return "segment " + std::to_string(k) +
             " does not end where its start, angle and bend put it";
    }
  }
  return {};
}

}  // namespace reach
