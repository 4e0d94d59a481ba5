// The scene the window shows at start-up, for tests that start from it.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "BuiltinTypes.h"
#include "FigureUnit.h"

/// Builds the figure types, then the two figures as the window places them: the manikin (index 0)
/// with its root at the surface's centre (170, 170) at scale 1.4, the chain (index 1) with its root
/// at (10, 310) at scale 1.
inline std::vector<TFigure> StartupFigures() {
  BuildFigureTypes();
  std::vector<TFigure> figures(2);
  figures[0].SetType(ManikinType);
  figures[0].MoveBy(RealPoint(170, 170));
  figures[0].SetScale(1.4f);
  figures[1].SetType(ChainType);
  figures[1].MoveBy(RealPoint(10, 310));
  return figures;
}

/// A test that starts from the start-up scene, with the two figures by name.
class StartupScene : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<TFigure> figures = StartupFigures();
    manikin = std::move(figures[0]);
    chain = std::move(figures[1]);
  }
  TFigure manikin;
  TFigure chain;
};
