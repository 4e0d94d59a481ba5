// The largest figure type an index byte allows, for the soak and the repaint tests.
#pragma once

#include <cstdint>
#include <utility>

#include "FigureTypeUnit.h"
#include "FigureUnit.h"
#include "Unit1.h"

/// A chain of 255 segments, each hanging from the end of the one before, of mixed lengths and
/// initial directions so that it coils, at a scale whose products with the lengths are not all
/// single-precision values. It takes the place of the window's chain, over the manikin; the
/// caller redraws.
inline void LongChainScene(TForm1& form) {
  TFigureType chain;
  for (int k = 0; k < 255; ++k) {
    chain.AddSegment(static_cast<std::uint8_t>(k), skStroke, 2.5f + static_cast<float>(k % 7), 6,
                     0.07 * k, 0);
  }
  FigureTypes.push_back(std::move(chain));
  TFigure& f = form.Figures[1];
  f = TFigure();
  f.SetType(static_cast<std::uint8_t>(FigureTypes.size() - 1));
  f.MoveBy(RealPoint(170, 170));
  f.SetScale(1.1f);
}
