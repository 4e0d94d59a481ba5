// Figure types built for measuring and stress testing: a chain and a balanced tree of any size
// up to 255 segments, both small enough to stay on the 340 x 340 surface when rooted at its
// centre, so that drawing them costs what drawing a real figure of that size would.
#pragma once

#include <cmath>
#include <cstdint>

#include "FigureTypeUnit.h"
#include "Numeric.h"

enum class SyntheticShape {
  Chain,  ///< segment k hangs from segment k - 1; each turns a sixteenth of a circle further
  Tree,   ///< a trunk (segment 0), then a binary tree below it in breadth-first order
};

/// Stroke width of every synthetic segment, the built-in chain's: its handles are 10 pixels.
inline constexpr float SyntheticWidth = 6;

/// A type of `segmentCount` (1 .. 255) stroke segments, each with a handle. In both shapes every
/// segment hangs below segment 0, so dragging segment 0 turns the whole figure.
inline TFigureType MakeSyntheticType(SyntheticShape shape, std::uint8_t segmentCount) {
  TFigureType type;
  type.AddSegment(0, skStroke, 20, SyntheticWidth, static_cast<double>(-Pi / 2), 0);
  for (int k = 1; k < segmentCount; ++k) {
    if (shape == SyntheticShape::Chain) {
      // Winding round a 16-gon of side 20 keeps even 255 segments within about 51 pixels of
      // its centre.
      type.AddSegment(static_cast<std::uint8_t>(k), skStroke, 20, SyntheticWidth,
                      static_cast<double>(-Pi / 2 + k * Pi / 8), 0);
    } else {
      // Heap order: segment k's parent is segment (k - 1) / 2, whose end vertex is that index
      // plus one. Branches spread by a sixth of pi either side and shorten with depth, so no
      // vertex of 255 segments lies more than about 85 pixels from the root.
      const int parent = (k - 1) / 2;
      const int depth = static_cast<int>(std::log2(k + 1));
      const double side = (k % 2 == 1) ? -1 : 1;
      const double angle = type.Segments[static_cast<std::size_t>(parent)].Angle +
                           side * static_cast<double>(Pi / 6);
      const float length = 20.0f * std::pow(0.8f, static_cast<float>(depth));
      type.AddSegment(static_cast<std::uint8_t>(parent + 1), skStroke, length, SyntheticWidth,
                      angle, 0);
    }
  }
  return type;
}
