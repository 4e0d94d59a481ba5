// A window started headless with helpers for the tests of pins and of the mirror: the manikin's
// hands and feet by segment, where a segment starts and ends, P and M over a point, drags.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>

#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "Keyboard.h"
#include "Numeric.h"
#include "PoseText.h"
#include "Scene.h"
#include "SceneBits.h"
#include "Unit1.h"

namespace pinned {


// The manikin's segments: 0 torso, 3 and 4 upper arms, 5 and 6 forearms (hands at their ends),
// 7 and 8 thighs from the root, 9 and 10 lower legs (feet at their ends). The chain's links are
// 0 to 5, link 0 from the root.
constexpr std::uint8_t kLeftHand = 5, kRightHand = 6, kLeftFoot = 9, kRightFoot = 10;

inline TRealPoint EndOf(const TFigure& f, std::uint8_t i) {
  return f.Points[FigureTypes[f.TypeIndex].Segments[i].EndVertex];
}
inline TRealPoint StartOf(const TFigure& f, std::uint8_t i) {
  return f.Points[FigureTypes[f.TypeIndex].Segments[i].StartVertex];
}
inline TPoint Pixel(TRealPoint p) {
  return Point(static_cast<std::int32_t>(std::lrint(p.X)),
               static_cast<std::int32_t>(std::lrint(p.Y)));
}
inline Ext Distance(TRealPoint a, TRealPoint b) { return std::hypot(Ext{a.X} - b.X, Ext{a.Y} - b.Y); }
// Which way a limb turns at its joint: the sign of the cross product of its two chords.
inline int SideOf(const TFigure& f, std::uint8_t held) {
  const std::uint8_t upper = FigureTypes[f.TypeIndex].Segments[held].StartVertex - 1;
  const TRealPoint S = StartOf(f, upper), J = EndOf(f, upper), E = EndOf(f, held);
  const Ext cross = (Ext{J.X} - S.X) * (Ext{E.Y} - J.Y) - (Ext{J.Y} - S.Y) * (Ext{E.X} - J.X);
  return cross < 0 ? -1 : 1;
}
// Why the reader would refuse f, were it copied and pasted: empty when every point lies where
// its segment ends and every pin is sound.
inline std::string Unsound(const TSceneFigure& f) { return ReadPose(PoseText({f})).Error; }
// The manikin's forearms straight down and the chain's links 1 to 4 zigzagging, so that their
// ends can go a way towards where their limbs start and away: straight they are at full stretch.
inline void Bent(TScene& scene) {
  scene[0].Angles[kLeftHand] = scene[0].Angles[kRightHand] = std::numbers::pi / 2;
  for (std::size_t k = 1; k <= 4; ++k) scene[1].Angles[k] = k % 2 == 1 ? -0.5 : 0.5;
  for (TSceneFigure& f : scene) f.PlaceAt(f.Points[0]);
}

class PinsWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    SetKeyDown(VK_CAPITAL, false);
    FigureTypes.clear();
  }

  TForm1& Form() { return program->Form(); }
  TScene& Figures() { return program->Form().Figures; }
  TSceneFigure& Manikin() { return Figures()[0]; }
  TSceneFigure& Chain() { return Figures()[1]; }
  SceneBits Now() { return BitsOf(Figures()); }
  void Key(int key, TShiftState shift = 0) {
    program->Window().KeyPress(key, shift);
    program->Window().KeyRelease(key, shift);
  }
  void KeyAt(TPoint p, int key, TShiftState shift = 0) {
    program->Image().Move(p.X, p.Y);
    Key(key, shift);
  }
  // P over the handle of the end of segment i of figure f.
  void Pin(std::size_t f, std::uint8_t i) { KeyAt(Pixel(EndOf(Figures()[f], i)), 'P'); }
  // A press at `from`, moves through `to`, and a release.
  void Drag(TPoint from, std::initializer_list<TPoint> to) {
    program->Image().Press(from.X, from.Y);
    for (const TPoint& p : to) program->Image().Move(p.X, p.Y);
    program->Image().Release(0, 0);
  }
  void ExpectOnItsPin(const TSceneFigure& f, double within = 1e-9) {
    for (const TPin& p : f.Pins) {
      SCOPED_TRACE(testing::Message() << "pin on segment " << int{p.Segment});
      EXPECT_LT(Distance(EndOf(f, p.Segment), p.At), within);
    }
  }

  // A fresh window in place of the one before: one at a time, like the program.
  void Restart() {
    program.reset();
    program = std::make_unique<THeadlessProgram>();
  }

  std::unique_ptr<THeadlessProgram> program = std::make_unique<THeadlessProgram>();
};

}  // namespace pinned
