// Every bit of a scene, to compare scenes by: each figure's type, scale, pose and pins, in order.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "Scene.h"

struct SceneBits {
  std::vector<std::uint64_t> bits;
  friend bool operator==(const SceneBits&, const SceneBits&) = default;
};

inline SceneBits BitsOf(const TScene& scene) {
  SceneBits s;
  for (const TSceneFigure& f : scene) {
    s.bits.push_back(std::uint64_t{f.TypeIndex} << 32 | std::bit_cast<std::uint32_t>(f.Scale));
    for (const TRealPoint& p : f.Points) {
      s.bits.push_back(std::bit_cast<std::uint64_t>(p.X));
      s.bits.push_back(std::bit_cast<std::uint64_t>(p.Y));
    }
    for (double a : f.Angles) s.bits.push_back(std::bit_cast<std::uint64_t>(a));
    for (double b : f.Bends) s.bits.push_back(std::bit_cast<std::uint64_t>(b));
    for (const TPin& p : f.Pins) {
      s.bits.push_back(p.Segment);
      s.bits.push_back(std::bit_cast<std::uint64_t>(p.At.X));
      s.bits.push_back(std::bit_cast<std::uint64_t>(p.At.Y));
    }
  }
  return s;
}

inline SceneBits BitsOf(const TSceneFigure& f) { return BitsOf(TScene{f}); }
// A bare figure, which has no pins.
inline SceneBits BitsOf(const TFigure& f) { return BitsOf(TScene{TSceneFigure(f)}); }
