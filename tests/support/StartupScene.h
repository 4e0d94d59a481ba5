// A test fixture that starts from the start-up scene's two figures, made as the window makes them
// at start-up (the types built, the manikin bound, moved to the surface's centre and scaled to
// 1.4, the chain bound and moved to (10, 310)), from the figures core alone. The window's own
// start-up is checked against the same figures by tests/platform/test_startup_scene.cpp.
#pragma once

#include <gtest/gtest.h>

#include "BuiltinTypes.h"
#include "FigureTypeUnit.h"
#include "FigureUnit.h"

/// The start-up scene, with the two figures by name.
class StartupScene : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildFigureTypes();
    manikin.SetType(ManikinType);
    manikin.MoveBy(RealPoint(170, 170));
    manikin.SetScale(1.4f);
    chain.SetType(ChainType);
    chain.MoveBy(RealPoint(10, 310));
  }
  void TearDown() override { FigureTypes.clear(); }
  TFigure manikin;
  TFigure chain;
};
