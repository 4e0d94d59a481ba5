// A test fixture that starts from the window's start-up scene: the program started headless, and
// its two figures taken as they are once it has started.
#pragma once

#include <gtest/gtest.h>

#include "FigureUnit.h"
#include "HeadlessProgram.h"

/// The start-up scene, with the two figures by name.
class StartupScene : public ::testing::Test {
 protected:
  void SetUp() override {
    THeadlessProgram program;
    manikin = program.Form().Figures[0];
    chain = program.Form().Figures[1];
  }
  TFigure manikin;
  TFigure chain;
};
