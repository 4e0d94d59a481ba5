// Every test of a fixture ends with FigureTypes empty again, as the program's end leaves it, so that
// no test sees the types another one built.
#pragma once

#include <gtest/gtest.h>

#include "FigureTypeUnit.h"

template <class Base = ::testing::Test>
class ForgetsFigureTypes : public Base {
 protected:
  void TearDown() override { FigureTypes.clear(); }
};
