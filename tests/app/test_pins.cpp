// Pins on the window started headless: which ends P pins, the ring, how a pinned limb follows
// when the rest of its figure moves and when it is dragged itself, and pins as part of the scene
// (undo, duplicate, delete, the wheel, the pose text).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "BuiltinTypes.h"
#include "FigureUnit.h"
#include "Keyboard.h"
#include "Numeric.h"
#include "PinsWindow.h"
#include "Pins.h"
#include "PoseText.h"
#include "RecordingCanvas.h"
#include "Scene.h"
#include "SceneBits.h"
#include "ScenePicture.h"

namespace {

using namespace pinned;
using Pins = PinsWindow;

TEST_F(Pins, PPinsAndUnpinsTheEndsReachCanMoveAndNothingElse) {
  struct Case {
    const char* name;
    std::size_t figure;
    std::uint8_t segment;
    TShiftState shift;
    bool pins;
  };
  const Case cases[] = {
      {"a hand", 0, kRightHand, 0, true},
      {"a foot", 0, kLeftFoot, 0, true},
      {"an elbow: the upper arm hangs from the torso", 0, 4, 0, true},
      {"a chain's second link", 1, 1, 0, true},
      {"a chain's last link", 1, 5, 0, true},
      {"a knee: the thigh hangs from the root", 0, 7, 0, false},
      {"the shoulders: the torso hangs from the root", 0, 0, 0, false},
      {"a chain's first link", 1, 0, 0, false},
      {"Shift+P on a hand", 0, kRightHand, ssShift, false},
      {"Ctrl+P on a hand", 0, kRightHand, ssCtrl, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    TSceneFigure& f = program->Form().Figures[c.figure];
    const TRealPoint end = EndOf(f, c.segment);
    program->Image().Move(Pixel(end).X, Pixel(end).Y);
    program->Window().KeyPress('P', c.shift);
    program->Window().KeyRelease('P', c.shift);
    if (!c.pins) {
      EXPECT_TRUE(f.Pins.empty());
      EXPECT_EQ(program->Form().Editing->History().History().UndoCount(), 0u);
      continue;
    }
    ASSERT_EQ(f.Pins.size(), 1u);
    EXPECT_EQ(f.Pins[0], (TPin{c.segment, end})) << "pinned where it is, to the bit";
    program->Window().KeyPress('P');
    program->Window().KeyRelease('P');
    EXPECT_TRUE(f.Pins.empty()) << "P again unpins it";
  }
  // Away from every handle, over a figure's stroke or nothing, P does nothing.
  const SceneBits before = Now();
  KeyAt(Point(170, 120), 'P');
  KeyAt(Point(300, 40), 'P');
  KeyAt(Point(-50, 40), 'P');
  EXPECT_EQ(Now(), before);
  // Nor while a handle is held.
  const TPoint hand = Pixel(EndOf(Manikin(), kRightHand));
  program->Image().Press(hand.X, hand.Y);
  Key('P');
  program->Image().Release(0, 0);
  EXPECT_TRUE(Manikin().Pins.empty());
}

TEST_F(Pins, ARingGoesRoundAPinnedHandleAfterItsFiguresHandles) {
  Pin(0, kRightHand);
  Pin(0, kLeftFoot);
  auto& recorded = static_cast<TRecordingCanvas&>(*program->Image().Canvas()).Calls;
  recorded.clear();
  Form().Redraw();
  const std::vector<TCanvasCall> drawn = recorded;

  // What the figures draw without their pins, figure by figure.
  TRecordingCanvas bare;
  bare.FillRect(Rect(0, 0, 340, 340));
  for (const TSceneFigure& f : Figures()) {
    f.Draw(bare, 1.0f);
    f.DrawHandles(bare, clRed, RootColor);
    if (&f == &Manikin()) break;
  }
  const std::size_t manikinEnds = bare.Calls.size();
  std::vector<TCanvasCall> want(bare.Calls);
  for (const std::uint8_t s : {kRightHand, kLeftFoot}) {
    const TPoint c = Pixel(EndOf(Manikin(), s));
    const std::int32_t dot = Manikin().JointDotWidth(s);
    // The dot's edge, 2 pixels of white, then the ring's pen 2 wide: centred a pixel further.
    const auto radius = static_cast<std::uint32_t>((dot + 1) / 2 + 2 + 1);
    // The halo first, a pixel wider on either side, then the ring on it.
    for (const TPen pen : {TPen{PinHaloColor, 4}, TPen{PinColor, 2}}) {
      want.push_back(MoveToCall(c.X + static_cast<std::int32_t>(radius), c.Y, pen));
      want.push_back(AngleArcCall(c.X, c.Y, radius, 0, 360, pen));
    }
  }
  // The clearing first takes whatever pen the last frame left.
  ASSERT_GE(drawn.size(), want.size());
  EXPECT_EQ(std::vector<TCanvasCall>(drawn.begin() + 1, drawn.begin() + std::ssize(want)),
            std::vector<TCanvasCall>(want.begin() + 1, want.end()));
  // The chain, drawn after, is what it was without pins: it still covers the rings.
  Chain().Draw(bare, 1.0f);
  Chain().DrawHandles(bare, clRed, RootColor);
  EXPECT_EQ(drawn.size(), bare.Calls.size() + 8);
  EXPECT_TRUE(std::equal(drawn.begin() + std::ssize(want), drawn.end(),
                         bare.Calls.begin() + static_cast<std::ptrdiff_t>(manikinEnds)));
}

// The ring stands out on the white surface and on a black limb end: its blue against white, its
// halo against black, each at 7:1 or more (relative luminance as sRGB defines it); the halo shows
// on both sides of the ring. The blue stays a blue, far from the red joints and orange roots.
TEST(PinRing, StandsOutOnWhiteAndOnBlackAndStaysBlue) {
  const auto channel = [](TColor c, int shift) {
    const double v = static_cast<double>((c >> shift) & 0xFF) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  // $00BBGGRR.
  const auto luminance = [&](TColor c) {
    return 0.2126 * channel(c, 0) + 0.7152 * channel(c, 8) + 0.0722 * channel(c, 16);
  };
  const auto contrast = [&](TColor a, TColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
  };
  std::printf("pin ring: %.1f:1 on white, halo %.1f:1 on black\n", contrast(PinColor, clWhite),
              contrast(PinHaloColor, clBlack));
  EXPECT_GE(contrast(PinColor, clWhite), 7.0) << "the ring on the white surface";
  EXPECT_GE(contrast(PinHaloColor, clBlack), 7.0) << "the halo on a black limb";
  EXPECT_GE(contrast(PinColor, PinHaloColor), 7.0) << "the ring on its halo";
  EXPECT_GE(kPinHaloWidth, kPinRingWidth + 2) << "the halo shows on both sides";
  const int r = PinColor & 0xFF, g = (PinColor >> 8) & 0xFF, b = (PinColor >> 16) & 0xFF;
  EXPECT_GT(b, 2 * r);
  EXPECT_GT(b, 2 * g) << "not a blue";
  for (const TColor other : {clRed, RootColor}) {
    EXPECT_LT(other >> 16 & 0xFF, 0x80) << "the joints or roots are blue themselves";
  }
}

TEST_F(Pins, WithBothFeetPinnedTheRootGoingDownCrouchesAndUpStretches) {
  Pin(0, kLeftFoot);
  Pin(0, kRightFoot);
  const TSceneFigure before = Manikin();
  const int leftSide = SideOf(before, kLeftFoot), rightSide = SideOf(before, kRightFoot);

  program->Image().Press(170, 170);
  program->Image().Move(174, 205);
  {
    SCOPED_TRACE("crouching");
    ExpectOnItsPin(Manikin());
    EXPECT_EQ(Manikin().Pins, before.Pins) << "the pins stay where they were";
    EXPECT_EQ(SideOf(Manikin(), kLeftFoot), leftSide) << "the knees bend the way they did";
    EXPECT_EQ(SideOf(Manikin(), kRightFoot), rightSide);
    for (const std::uint8_t foot : {kLeftFoot, kRightFoot}) {
      const TSceneFigure& f = Manikin();
      EXPECT_LT(Distance(StartOf(f, foot - 2), EndOf(f, foot)) + 10,
                Distance(StartOf(f, foot - 2), EndOf(f, foot - 2)) +
                    Distance(EndOf(f, foot - 2), EndOf(f, foot)))
          << "the knee bends";
    }
    // The rest of the figure moved with the root, untouched.
    EXPECT_EQ(Manikin().Points[1].X, before.Points[1].X + 4);
    EXPECT_EQ(Manikin().Angles[0], before.Angles[0]);
  }
  // Beyond the legs' reach each leg lies straight along the line from its hip towards its pin.
  program->Image().Move(170, 20);
  for (const std::uint8_t foot : {kLeftFoot, kRightFoot}) {
    SCOPED_TRACE(foot == kLeftFoot ? "left leg stretched" : "right leg stretched");
    const TSceneFigure& f = Manikin();
    const TRealPoint hip = StartOf(f, foot - 2), knee = EndOf(f, foot - 2), end = EndOf(f, foot);
    const TRealPoint pin = PinOn(f, foot)->At;
    const Ext legs = Distance(hip, knee) + Distance(knee, end);
    EXPECT_NEAR(static_cast<double>(Distance(hip, end)), static_cast<double>(legs), 1e-9);
    EXPECT_NEAR(static_cast<double>(Distance(hip, pin)),
                static_cast<double>(legs + Distance(end, pin)), 1e-9)
        << "the foot lies on the way to its pin";
  }
  // Back to where the press was: the legs as they were at the press, within rounding.
  program->Image().Move(170, 170);
  for (std::size_t k = 0; k < before.Angles.size(); ++k) {
    EXPECT_NEAR(std::remainder(Ext{Manikin().Angles[k]} - before.Angles[k], 2 * Pi), 0, 1e-12);
  }
  program->Image().Release(0, 0);
}

TEST_F(Pins, WhatMovesAPinnedLimbsStartPutsItBackOnThePin) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, std::uint8_t>> pins;
    std::size_t figure;
    int grip;  // the segment whose handle is dragged, or -1 for the root
    std::vector<TPoint> moves;
    bool bend;  // Caps Lock held
    bool ctrl;  // Ctrl held: a reach
  };
  const Case cases[] = {
      {"the torso turned with both hands pinned leans",
       {{0, kLeftHand}, {0, kRightHand}},
       0,
       0,
       {{185, 90}, {178, 85}},
       false,
       false},
      {"the torso bent", {{0, kLeftHand}, {0, kRightHand}}, 0, 0, {{180, 82}}, true, false},
      {"the root dragged with a hand and a foot pinned",
       {{0, kLeftHand}, {0, kRightFoot}},
       0,
       -1,
       {{140, 180}, {160, 195}},
       false,
       false},
      {"a chain's link reaching above a pinned limb", {{1, 4}}, 1, 2, {{160, 318}}, false, true},
      {"two of a chain's links, the second hanging from the first one's limb",
       {{1, 2}, {1, 4}},
       1,
       -1,
       {{20, 320}, {25, 318}},
       false,
       false},
      {"a chain's link turned above its limb", {{1, 4}}, 1, 1, {{112, 290}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    TScene& figures = program->Form().Figures;
    Bent(figures);
    for (const auto& [f, s] : c.pins) {
      const TPoint at = Pixel(EndOf(figures[f], s));
      program->Image().Move(at.X, at.Y);
      program->Window().KeyPress('P');
      program->Window().KeyRelease('P');
    }
    const TSceneFigure before = figures[c.figure];
    ASSERT_EQ(before.Pins.size(), c.pins.size());
    const TPoint from = c.grip < 0 ? Pixel(before.Points[0])
                                   : Pixel(EndOf(before, static_cast<std::uint8_t>(c.grip)));
    SetKeyDown(VK_CAPITAL, c.bend);
    const TShiftState ctrl = c.ctrl ? ssCtrl : 0;
    if (ctrl != 0) program->Window().KeyPress(VK_CONTROL, ctrl);
    program->Image().Press(from.X, from.Y, mbLeft, ctrl);
    for (const TPoint& p : c.moves) program->Image().Move(p.X, p.Y, ctrl);
    program->Image().Release(0, 0, mbLeft, ctrl);
    if (ctrl != 0) program->Window().KeyRelease(VK_CONTROL, 0);
    SetKeyDown(VK_CAPITAL, false);

    const TSceneFigure& after = figures[c.figure];
    EXPECT_EQ(after.Pins, before.Pins);
    ExpectOnItsPin(after);
    EXPECT_EQ(Unsound(after), "");
    for (const TPin& p : after.Pins) EXPECT_EQ(SideOf(after, p.Segment), SideOf(before, p.Segment));
    const std::uint8_t first = after.Pins[0].Segment;
    const std::uint8_t upper = FigureTypes[after.TypeIndex].Segments[first].StartVertex - 1;
    EXPECT_GT(Distance(StartOf(after, upper), StartOf(before, upper)), 1)
        << "the first pinned limb's start did move";
  }
}

TEST_F(Pins, DraggingAPinnedEndOrItsLimbTakesThePinAlong) {
  struct Case {
    const char* name;
    std::uint8_t grip;
    bool ctrl;
  };
  const Case cases[] = {
      {"the pinned hand", kRightHand, false},
      {"the pinned hand, reaching", kRightHand, true},
      {"the elbow above it", 4, false},
      {"the elbow, bending the upper arm", 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    TSceneFigure& f = program->Form().Figures[0];
    const TPoint hand = Pixel(EndOf(f, kRightHand));
    program->Image().Move(hand.X, hand.Y);
    program->Window().KeyPress('P');
    program->Window().KeyRelease('P');
    ASSERT_EQ(f.Pins.size(), 1u);
    const TRealPoint pinned = f.Pins[0].At;
    SetKeyDown(VK_CAPITAL, c.name == std::string("the elbow, bending the upper arm"));
    const TShiftState shift = c.ctrl ? ssCtrl : 0;
    if (c.ctrl) program->Window().KeyPress(VK_CONTROL, ssCtrl);
    const TPoint at = Pixel(EndOf(f, c.grip));
    program->Image().Press(at.X, at.Y, mbLeft, shift);
    program->Image().Move(at.X + 25, at.Y - 30, shift);
    program->Image().Move(at.X + 30, at.Y - 40, shift);
    EXPECT_EQ(f.Pins[0].At, EndOf(f, kRightHand)) << "the pin is on the end, wherever it went";
    EXPECT_GT(Distance(f.Pins[0].At, pinned), 10);
    program->Image().Release(0, 0, mbLeft, shift);
    if (c.ctrl) program->Window().KeyRelease(VK_CONTROL, 0);
    SetKeyDown(VK_CAPITAL, false);
  }
  // A reach takes the limb's upper segment along (the torso, from which both upper arms hang):
  // the pin on the elbow goes with it. Ctrl let go, the same drag turns the left upper arm
  // alone, and the elbow's limb stays where the reach left it.
  Restart();
  {
    TSceneFigure& f = Manikin();
    Pin(0, 4);
    const TPoint elbow = Pixel(EndOf(f, 3));
    program->Window().KeyPress(VK_CONTROL, ssCtrl);
    program->Image().Press(elbow.X, elbow.Y, mbLeft, ssCtrl);
    program->Image().Move(elbow.X - 20, elbow.Y - 10, ssCtrl);
    program->Window().KeyRelease(VK_CONTROL, 0);
    const double torso = f.Angles[0];
    const TRealPoint pinned = f.Pins[0].At;
    EXPECT_EQ(pinned, EndOf(f, 4)) << "the pin went with the torso";
    program->Image().Move(elbow.X - 40, elbow.Y + 10);
    EXPECT_EQ(f.Angles[0], torso) << "turning the upper arm alone leaves the torso";
    EXPECT_EQ(f.Pins[0].At, pinned);
    EXPECT_EQ(EndOf(f, 4), pinned);
    program->Image().Release(0, 0);
  }

  // Two pinned limbs in a row, the upper arm's (from the torso) and the forearm's (from the upper
  // arm). Reaching with the neck turns the torso: the upper arm's pin goes along, and the
  // forearm's limb is placed after it, turning the upper arm off where the reach left it. With
  // Ctrl let go, turning the neck alone leaves the torso and both arms as they are, to the bit.
  Restart();
  {
    TSceneFigure& f = Manikin();
    Pin(0, 3);
    Pin(0, kLeftHand);
    const TPoint neck = Pixel(EndOf(f, 1));
    program->Window().KeyPress(VK_CONTROL, ssCtrl);
    program->Image().Press(neck.X, neck.Y, mbLeft, ssCtrl);
    program->Image().Move(neck.X + 12, neck.Y + 4, ssCtrl);
    program->Window().KeyRelease(VK_CONTROL, 0);
    const SceneBits reached = BitsOf(f);
    const double torso = f.Angles[0], upperArm = f.Angles[3], forearm = f.Angles[kLeftHand];
    program->Image().Move(neck.X + 20, neck.Y + 10);
    ASSERT_NE(BitsOf(f), reached) << "the neck turned";
    EXPECT_EQ(f.Angles[0], torso);
    EXPECT_EQ(f.Angles[3], upperArm);
    EXPECT_EQ(f.Angles[kLeftHand], forearm);
    program->Image().Release(0, 0);
  }

  // A drag that is none of the limb's and does not move its start leaves it alone: the neck.
  Pin(0, kRightHand);
  const TSceneFigure before = Manikin();
  Drag(Pixel(EndOf(Manikin(), 1)), {Point(190, 40)});
  ASSERT_NE(Manikin().Angles[1], before.Angles[1]) << "the neck turned";
  EXPECT_EQ(Manikin().Pins, before.Pins);
  for (const std::uint8_t s : {std::uint8_t{4}, kRightHand}) {
    EXPECT_EQ(Manikin().Angles[s], before.Angles[s]);
    EXPECT_EQ(EndOf(Manikin(), s), EndOf(before, s));
  }
}

// An elbow and the hand below it pinned: the hand's limb, placed last, turns the upper arm and
// with it the elbow off its pin. Unpinning the hand puts the elbow back on its pin at once, in
// the same step of undo.
TEST_F(Pins, UnpinningPutsALimbThatGaveWayBackOnItsPin) {
  struct Case {
    const char* name;
    std::size_t figure;
    std::vector<std::uint8_t> pins;
    std::uint8_t gaveWay, unpinned;
    std::vector<TPoint> rootMoves;
  };
  const Case cases[] = {
      {"the right elbow and hand", 0, {4, kRightHand}, 4, kRightHand, {{180, 160}, {190, 150}}},
      {"the left elbow and hand", 0, {3, kLeftHand}, 3, kLeftHand, {{160, 160}, {150, 150}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Bent(Figures());
    for (const std::uint8_t s : c.pins) Pin(c.figure, s);
    TSceneFigure& f = Figures()[c.figure];
    ASSERT_EQ(f.Pins.size(), c.pins.size());
    const TPoint root = Pixel(f.Points[0]);
    program->Image().Press(root.X, root.Y);
    for (const TPoint& p : c.rootMoves) program->Image().Move(p.X, p.Y);
    program->Image().Release(0, 0);
    const TPin* gaveWay = PinOn(f, c.gaveWay);
    ASSERT_GT(Distance(EndOf(f, c.gaveWay), gaveWay->At), 0.1) << "it did not give way";
    const SceneBits before = Now();
    const std::size_t steps = Form().Editing->History().History().UndoCount();
    Pin(c.figure, c.unpinned);
    ASSERT_EQ(PinOn(f, c.unpinned), nullptr);
    ExpectOnItsPin(f);
    EXPECT_EQ(Unsound(f), "");
    EXPECT_EQ(Form().Editing->History().History().UndoCount(), steps + 1);
    const SceneBits after = Now();
    Key('Z', ssCtrl);
    EXPECT_EQ(Now(), before);
    Key('Z', ssCtrl | ssShift);
    EXPECT_EQ(Now(), after);
  }
}

TEST_F(Pins, PinsAreUndoneRedoneAndTakenAlongWithTheirFigure) {
  const SceneBits start = Now();
  Pin(0, kLeftFoot);
  const SceneBits onePin = Now();
  Pin(0, kRightFoot);
  const SceneBits twoPins = Now();
  Drag(Point(170, 170), {Point(170, 190), Point(175, 200)});
  const SceneBits crouched = Now();
  ASSERT_NE(crouched, twoPins);
  Pin(0, kLeftFoot);  // unpinned again
  EXPECT_EQ(Manikin().Pins.size(), 1u);

  const SceneBits back[] = {crouched, twoPins, onePin, start};
  for (const SceneBits& s : back) {
    Key('Z', ssCtrl);
    EXPECT_EQ(Now(), s);
  }
  for (const SceneBits* s : {&onePin, &twoPins, &crouched}) {
    Key('Z', ssCtrl | ssShift);
    EXPECT_EQ(Now(), *s);
  }

  // Ctrl+D over the manikin: a copy with its pins, moved with it by (20, 20).
  KeyAt(Point(170, 120), 'D', ssCtrl);
  ASSERT_EQ(Figures().size(), 3u);
  ASSERT_EQ(Figures()[2].Pins.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(Figures()[2].Pins[k].Segment, Manikin().Pins[k].Segment);
    EXPECT_EQ(Figures()[2].Pins[k].At.X, Manikin().Pins[k].At.X + 20);
    EXPECT_EQ(Figures()[2].Pins[k].At.Y, Manikin().Pins[k].At.Y + 20);
  }
  ExpectOnItsPin(Figures()[2]);
  // The wheel scales a figure about its root: its pins go with their ends.
  program->Image().Wheel(175, 185, kWheelNotch);
  ASSERT_NE(Manikin().Scale, 1.4f);
  ExpectOnItsPin(Manikin());
  // Delete takes the figure away with its pins.
  const std::vector<TPin> copied = Figures()[2].Pins;
  KeyAt(Point(175, 185), VK_DELETE);
  ASSERT_EQ(Figures().size(), 2u);
  EXPECT_TRUE(Figures()[0].Pins.empty()) << "the chain";
  EXPECT_EQ(Figures()[1].Pins, copied);
}

// Esc during a drag gives the pose back as it was at the press, pins and all: a root dragged
// with both feet pinned, and a pinned hand dragged, which takes its pin along.
TEST_F(Pins, EscDuringADragGivesThePinsBackWithThePose) {
  Pin(0, kLeftFoot);
  Pin(0, kRightFoot);
  Pin(0, kLeftHand);
  const SceneBits pinned = Now();
  const TPoint hand = Pixel(EndOf(Manikin(), kLeftHand));
  for (const TPoint from : {Point(170, 170), hand}) {
    SCOPED_TRACE(testing::Message() << "drag from " << from.X << ", " << from.Y);
    program->Image().Press(from.X, from.Y);
    program->Image().Move(from.X + 5, from.Y + 20);
    program->Image().Move(from.X - 10, from.Y + 30);
    ASSERT_NE(Now(), pinned);
    Key(VK_ESCAPE);
    EXPECT_EQ(Now(), pinned);
    program->Image().Release(0, 0);
  }
}

// P and M toggle, so a key held past the keyboard's repeat delay acts once, as one step.
TEST_F(Pins, AHeldPOrMActsOncePerPress) {
  const TPoint foot = Pixel(EndOf(Manikin(), kLeftFoot));
  program->Image().Move(foot.X, foot.Y);
  const auto held = [&](int key) {
    program->Window().KeyPress(key);
    for (int repeat = 0; repeat < 3; ++repeat) program->Window().KeyPress(key, 0, true);
    program->Window().KeyRelease(key);
  };
  held('P');
  EXPECT_EQ(Manikin().Pins.size(), 1u);
  const SceneBits pinned = Now();
  held('M');
  EXPECT_NE(Now(), pinned);
  Key('Z', ssCtrl);
  EXPECT_EQ(Now(), pinned) << "the flip was more than one step";
}

// A pin may lie far from its end (a pasted one); the wheel and Ctrl+D never carry it beyond
// what the pose text holds, so what is saved or copied is read back.
TEST_F(Pins, NoKeyCarriesAPinBeyondWhatThePoseTextHolds) {
  Pin(0, kLeftFoot);
  Manikin().Pins[0].At.X = 3e6;
  for (int k = 0; k < 40; ++k) program->Image().Wheel(170, 120, kWheelNotch);
  EXPECT_GT(Manikin().Scale, 1.4f) << "the notches that keep within were taken";
  EXPECT_LT(Manikin().Scale, kMaxFigureScale) << "a notch took the pin beyond";
  EXPECT_EQ(Unsound(Manikin()), "");
  // The refused notches say why, once for the run.
  ASSERT_EQ(program->Warnings().size(), 1u);
  EXPECT_EQ(program->Warnings()[0], kScaleTooFarMessage);
  for (int k = 0; k < 5; ++k) program->Image().Wheel(170, 120, kWheelNotch);
  EXPECT_EQ(program->Warnings().size(), 1u) << "said again within the run";
  // A key between begins another run, which says it again.
  KeyAt(Point(170, 120), 'X');
  program->Image().Wheel(170, 120, kWheelNotch);
  ASSERT_EQ(program->Warnings().size(), 2u);
  EXPECT_EQ(program->Warnings()[1], kScaleTooFarMessage);

  Manikin().Pins[0].At.X = kMaxPoseCoordinate - 5;
  KeyAt(Point(170, 120), 'D', ssCtrl);
  EXPECT_EQ(Figures().size(), 2u);
  ASSERT_EQ(program->Warnings().size(), 3u);
  EXPECT_EQ(program->Warnings()[2], kDuplicateTooFarMessage);
}

TEST_F(Pins, ThePoseTextCarriesPinsAndRefusesThoseThatCannotBe) {
  Pin(0, kRightHand);
  Pin(0, kLeftFoot);
  Pin(1, 3);
  const std::string text = PoseText(Figures());
  EXPECT_NE(text.find("\"Pins\": [\n        [7, "), std::string::npos) << text;
  TPoseRead read = ReadPose(text);
  ASSERT_EQ(read.Error, "");
  EXPECT_EQ(BitsOf(SceneOf(std::move(read.Figures))), Now());

  // A figure without "Pins" has none; one with the list empty neither.
  TScene none = {NewFigure(ManikinType, 1.4f, Point(170, 170))};
  read = ReadPose(PoseText(none));
  ASSERT_EQ(read.Error, "");
  EXPECT_TRUE(read.Figures[0].Pins.empty());

  // The chain's pin in the text, replaced by the cases' own.
  const std::string chainPin = "[4, ";
  const std::size_t at = text.rfind(chainPin);
  ASSERT_NE(at, std::string::npos);
  const std::size_t close = text.find(']', at);
  struct Case {
    const char* name;
    const char* pin;
    const char* message;
  };
  const Case cases[] = {
      {"the first link", "[1, 63, 310]",
       "Figure 2, pin 1: segment 1 cannot be pinned: it hangs from the root"},
      {"beyond the last link", "[7, 63, 310]",
       "Figure 2, pin 1: there is no segment 7; the figure has 6"},
      {"segment 0", "[0, 63, 310]", "Figure 2, pin 1, segment: not a whole number from 1 to 255"},
      {"a fraction", "[2.5, 63, 310]",
       "Figure 2, pin 1, segment: not a whole number from 1 to 255"},
      {"a pair", "[2, 63]", "Figure 2, pin 1: not a [segment, x, y] triple"},
      {"far away", "[2, 63, 1e8]", "Figure 2, pin 1: beyond 10000000 pixels"},
      {"twice", "[2, 63, 310], [2, 70, 310]", "Figure 2, pin 2: segment 2 is pinned twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bad = text.substr(0, at) + c.pin + text.substr(close + 1);
    EXPECT_EQ(ReadPose(bad).Error, c.message);
  }
  // Not a list at all.
  std::string notAList = text;
  const std::size_t list = notAList.rfind("\"Pins\": ") + 8;
  notAList.replace(list, notAList.find("\n    }", list) - list, "5");
  EXPECT_EQ(ReadPose(notAList).Error, "Figure 2, Pins: not a list of [segment, x, y] triples");
  // Pinning the manikin's head, a disc.
  std::string head = text;
  head.replace(head.find("[7, "), 3, "[3,");
  EXPECT_EQ(ReadPose(head).Error, "Figure 1, pin 1: segment 3 cannot be pinned: it is a disc");
}

}  // namespace
