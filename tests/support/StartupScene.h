// A test fixture that starts from the window's start-up scene.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "StartupFigures.h"

/// The start-up scene, with the two figures by name.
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
