// The mirror on the window started headless: M flips the figure under the pointer about its root,
// its pins with it, and flips back; nothing over no figure, away from the surface or mid-drag.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Numeric.h"
#include "PinsWindow.h"
#include "PoseText.h"
#include "Scene.h"
#include "SceneBits.h"

namespace {

using namespace pinned;
using Mirror = PinsWindow;

// A direction a hair below 0 flips to a hair above pi in long double, which rounds to pi as a
// double on the one side and to -pi on the other: the flip keeps it within (-pi, pi].
TEST_F(Mirror, AnAngleThatFlipsOntoAHalfTurnStaysWithinATurn) {
  Chain().Angles[1] = -1.227316859253591e-16;
  Chain().PlaceAt(Chain().Points[0]);
  KeyAt(Point(100, 311), 'M');
  EXPECT_GT(Chain().Angles[1], -std::numbers::pi);
  EXPECT_LE(Chain().Angles[1], std::numbers::pi);
}

TEST_F(Mirror, MFlipsTheFigureUnderThePointerAboutItsRoot) {
  // An asymmetric pose: the right forearm bent, the left arm raised, a foot pinned elsewhere.
  Manikin().Bends[kRightHand] = 0.9;
  Manikin().Angles[3] = -2.6;
  Manikin().PlaceAt(Manikin().Points[0]);
  Pin(0, kLeftFoot);
  Manikin().Pins[0].At = RealPoint(120, 260);
  const TSceneFigure before = Manikin();
  const TSceneFigure chain = Chain();
  const SceneBits scene = Now();

  KeyAt(Point(170, 120), 'M');
  const TSceneFigure& f = Manikin();
  const double axis = before.Points[0].X;
  for (std::size_t v = 0; v < f.Points.size(); ++v) {
    EXPECT_EQ(f.Points[v].X, static_cast<double>(2 * Ext{axis} - before.Points[v].X));
    EXPECT_EQ(f.Points[v].Y, before.Points[v].Y);
  }
  for (std::size_t k = 0; k < f.Angles.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "segment " << k);
    EXPECT_GT(f.Angles[k], -std::numbers::pi);
    EXPECT_LE(f.Angles[k], std::numbers::pi);
    EXPECT_NEAR(std::remainder(Ext{f.Angles[k]} - (Pi - before.Angles[k]), 2 * Pi), 0, 1e-12);
    EXPECT_EQ(f.Bends[k], -before.Bends[k]);
  }
  EXPECT_EQ(f.Pins[0].At.X, 220);
  EXPECT_EQ(f.Pins[0].At.Y, 260);
  EXPECT_EQ(BitsOf(Chain()), BitsOf(chain)) << "the other figure stays";
  EXPECT_EQ(ReadPose(PoseText(Figures())).Error, "") << "a flipped scene reads back";

  // Once more: the pose back within rounding; undo: back exactly, one step.
  KeyAt(Point(170, 120), 'M');
  for (std::size_t v = 0; v < f.Points.size(); ++v) {
    EXPECT_NEAR(f.Points[v].X, before.Points[v].X, 1e-9);
    EXPECT_EQ(f.Points[v].Y, before.Points[v].Y);
  }
  for (std::size_t k = 0; k < f.Angles.size(); ++k) {
    EXPECT_NEAR(std::remainder(Ext{f.Angles[k]} - before.Angles[k], 2 * Pi), 0, 1e-12);
  }
  Key('Z', ssCtrl);
  Key('Z', ssCtrl);
  EXPECT_EQ(Now(), scene);

  // Over nothing, away from the surface, or with a handle held, M does nothing.
  KeyAt(Point(300, 40), 'M');
  KeyAt(Point(-50, 120), 'M');
  program->Image().Press(170, 170);
  Key('M');
  program->Image().Release(0, 0);
  KeyAt(Point(170, 120), 'M', ssShift);
  EXPECT_EQ(Now(), scene);
  // A flip that would carry a point beyond what a pose text holds changes nothing.
  TSceneFigure far = Manikin();
  far.Pins.clear();
  MoveFigure(far, RealPoint(9999950 - 170, 0));
  const TSceneFigure kept = far;
  EXPECT_FALSE(MirrorFigure(far)) << "its left hand would land beyond 10000000";
  EXPECT_EQ(BitsOf(far), BitsOf(kept));
}

}  // namespace
