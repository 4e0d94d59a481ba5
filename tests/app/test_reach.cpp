// Reaching with Ctrl held, through the window's own events on the backend with no display: the
// held end lands on the pointer or as near as it can, the joint keeps its side, lengths, bends and
// everything else stay, the pose depends on the pointer alone, and wherever reaching does not
// apply the drag is exactly the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "ForgetsFigureTypes.h"
#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "Keyboard.h"
#include "Numeric.h"
#include "Reach.h"
#include "ReachProperties.h"
#include "SysUtils.h"
#include "Unit1.h"

namespace {


std::string Readout(const TFigure& f, std::uint8_t i) {
  return FloatToStrF(Ext{f.Angles[i]} * 180 / Pi, 3, 0) + " , " +
         FloatToStrF(Ext{f.Bends[i]} * 180 / Pi, 3, 0);
}

bool SamePose(const TFigure& a, const TFigure& b) {
  if (a.Points.size() != b.Points.size()) return false;
  for (std::size_t v = 0; v < a.Points.size(); ++v) {
    if (!SameBits(a.Points[v], b.Points[v])) return false;
  }
  for (std::size_t k = 0; k < a.Angles.size(); ++k) {
    if (!SameBits(a.Angles[k], b.Angles[k]) || !SameBits(a.Bends[k], b.Bends[k])) {
      return false;
    }
  }
  return true;
}

// The end vertex of a segment at whole pixels, where a press takes its handle.
TPoint HandleOf(const TFigure& f, std::uint8_t segment) {
  const TRealPoint v = f.Points[FigureTypes[f.TypeIndex].Segments[segment].EndVertex];
  return Point(static_cast<std::int32_t>(std::lrint(v.X)),
               static_cast<std::int32_t>(std::lrint(v.Y)));
}

// A scene with a disc that has a handle and a segment hanging from the disc's far end, in place
// of the chain: root (20, 40), the disc from (60, 40) to (90, 40), then down to (90, 80).
void DiscScene(TForm1& form) {
  TFigureType t;
  t.AddSegment(0, skStroke, 40, 4, 0, 0);
  t.AddSegment(1, skDisc, 30, 30, 0, 0);
  t.AddSegment(2, skStroke, 40, 4, std::numbers::pi / 2, 0);
  FigureTypes.push_back(std::move(t));
  form.Figures[1] = TSceneFigure(TFigure());
  form.Figures[1].SetType(static_cast<std::uint8_t>(FigureTypes.size() - 1));
  form.Figures[1].MoveBy(RealPoint(20, 40));
}

struct Step {
  int x, y;
  bool ctrl = true;  // Ctrl held during this move
};

// One drag of the handle at the end of `segment`, the keys going down and up between the moves
// as the steps ask.
class Drag {
 public:
  Drag(THeadlessProgram& program, int figure, std::uint8_t segment)
      : program_(program), figure_(figure), segment_(segment) {}

  TFigure& Figure() { return program_.Form().Figures[static_cast<std::size_t>(figure_)]; }

  void Press(bool ctrl) {
    SetCtrl(ctrl);
    const TPoint at = HandleOf(Figure(), segment_);
    program_.Image().Press(at.X, at.Y, mbLeft, Modifiers());
    ASSERT_EQ(static_cast<std::uint8_t>(program_.Form().Grip), segment_);
    ASSERT_EQ(program_.Form().GripFigure, figure_);
  }

  void Move(const Step& s) {
    SetCtrl(s.ctrl);
    program_.Image().Move(s.x, s.y, Modifiers());
  }

  void Release() {
    program_.Image().Release(0, 0, mbLeft, Modifiers());
    SetCtrl(false);
  }

 private:
  TShiftState Modifiers() const { return ctrl_ ? ssCtrl : 0; }
  void SetCtrl(bool ctrl) {
    if (ctrl == ctrl_) return;
    ctrl_ = ctrl;
    if (ctrl) {
      program_.Window().KeyPress(VK_CONTROL, ssCtrl);
    } else {
      program_.Window().KeyRelease(VK_CONTROL, 0);
    }
  }

  THeadlessProgram& program_;
  int figure_;
  std::uint8_t segment_;
  bool ctrl_ = false;
};

class Reach : public ForgetsFigureTypes<> {
 protected:
};

struct ReachCase {
  const char* name;
  int figure;
  std::uint8_t segment;
  bool bentFirst;    // bent with Caps Lock in a drag before
  bool ctrlAtPress;  // Ctrl already held when the button goes down
  std::vector<Step> moves;
  // After the drag goes back to the first pointer of its last run of reach moves; empty: not
  // pinned.
  const char* caption;
};

// Manikin at start-up: shoulders (170, 80.4), the right elbow (207.6, 118.0) and hand (235.6,
// 166.5), the left hand (104.4, 166.5), the root (170, 170), where the thighs start; upper arms
// 53.2, forearms 56, thighs and shins 70 long. The chain's links are 53 long, along y = 310 from
// (10, 310), its last two from (222, 310) over (275, 310) to (328, 310).
TEST_F(Reach, EveryReachMoveLandsKeepsTheSideAndDependsOnThePointerAlone) {
  // clang-format off
  const ReachCase cases[] = {
      {"right forearm, within reach",
       0, 6, false, true, {{230, 150}, {250, 90}, {190, 40}, {160, 120}, {236, 167}}, ""},
      {"left forearm, beyond reach, out to 10^5 and back",
       0, 5, false, true,
       {{40, 200}, {400, 300}, {-100000, 100000}, {100000, -100000}, {0, 80}, {110, 160}}, ""},
      {"left forearm, inside the inner limit and on the joint",
       0, 5, false, true, {{171, 81}, {170, 80}, {132, 118}, {168, 82}}, ""},
      {"right shin, through its start vertex, where the chords are equal",
       0, 10, false, true,
       {{250, 250}, {170, 170}, {171, 170}, {170, 100}, {90, 170}, {-100000, -100000}}, ""},
      {"the chain's last two links, in line at the press",
       1, 5, false, true, {{275, 257}, {222, 310}, {222, 240}, {100000, 310}, {300, 330}},
       "0 , 0"},
      {"a bent right forearm",
       0, 6, true, true, {{230, 150}, {300, 60}, {170, 80}, {190, 130}}, ""},
      {"right forearm, Ctrl pressed mid-drag, released and pressed again",
       0, 6, false, false,
       {{240, 120, false}, {230, 150}, {200, 60}, {210, 100, false}, {180, 130}, {150, 100}}, ""},
      {"left upper arm, the torso following with the head and the other arm",
       0, 3, false, true, {{100, 60}, {60, 170}, {300, 300}}, ""},
      {"a link in the middle of the chain, the links below it following",
       1, 3, false, true, {{150, 250}, {100, 340}, {400, 100}}, ""},
  };
  // clang-format on
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.name);
    THeadlessProgram program;
    Drag drag(program, c.figure, c.segment);
    if (c.bentFirst) {
      program.Window().KeyPress(VK_CAPITAL);
      drag.Press(false);
      drag.Move({260, 110, false});
      drag.Release();
      program.Window().KeyRelease(VK_CAPITAL);
      ASSERT_NE(drag.Figure().Bends[c.segment], 0);
    }
    drag.Press(c.ctrlAtPress);
    // What a run of reach moves starts from, and its first pointer and pose.
    TFigure base = drag.Figure();
    bool running = false;
    Step first{};
    TFigure firstPose;
    for (const Step& s : c.moves) {
      SCOPED_TRACE(testing::Message() << "pointer (" << s.x << ", " << s.y << ")");
      if (!s.ctrl) running = false;
      if (s.ctrl && !running) {
        base = drag.Figure();
        first = s;
      }
      const int paints = program.Image().Paints();
      drag.Move(s);
      EXPECT_EQ(program.Form().Caption(), Readout(drag.Figure(), c.segment));
      EXPECT_EQ(program.Image().Paints(), paints + 1);
      if (!s.ctrl) continue;
      EXPECT_EQ(reach::Fault(base, drag.Figure(), c.segment,
                             RealPoint(static_cast<float>(s.x), static_cast<float>(s.y))),
                "");
      if (!running) firstPose = drag.Figure();
      running = true;
    }
    ASSERT_TRUE(running) << "the drag must end in a run of reach moves";
    drag.Move(first);
    EXPECT_TRUE(SamePose(drag.Figure(), firstPose))
        << "back at its first pointer, the run is not back at its first pose";
    if (*c.caption != '\0') {
      EXPECT_EQ(program.Form().Caption(), c.caption);
    }
    drag.Release();
  }
}

// The chain in line: with the pointer at (275, 257), 53 right and 53 up of the last links' start,
// they form a right angle, the joint on the clockwise side (the side taken when in line): the
// joint goes straight up to (222, 257), the end lies on the pointer.
TEST_F(Reach, AnInLineChainBendsItsJointClockwise) {
  THeadlessProgram program;
  Drag drag(program, 1, 5);
  drag.Press(true);
  drag.Move({275, 257});
  const TFigure& chain = drag.Figure();
  EXPECT_NEAR(chain.Points[5].X, 222, 1e-9);
  EXPECT_NEAR(chain.Points[5].Y, 257, 1e-9);
  EXPECT_NEAR(chain.Points[6].X, 275, 1e-9);
  EXPECT_NEAR(chain.Points[6].Y, 257, 1e-9);
  EXPECT_EQ(program.Form().Caption(), "0 , 0");
  drag.Release();
}

struct EndOfRangeCase {
  const char* name;
  int figure;
  std::uint8_t held;
  double upperBend, heldBend;  // given to the limb's two segments before it is placed
  bool stretched;              // else folded
};

// Pointers beyond a limb's reach, or inside its inner limit, in these directions from its start.
constexpr double kPointerDirections[] = {0, 0.7, 2.5, std::numbers::pi, -2, -std::numbers::pi / 2};

// Placed at either end of its range, a limb lies on the line from its start towards the pointer,
// exactly straight or exactly folded: its chords' directions differ by 0 or pi to the rounding of
// the stored angles, its end lies where the line and the chords put it, the held segment's readout
// is the one of its exact direction (a short held chord would show a joint a little off in its
// third digit), and no angle is stored as the double nearest -pi.
TEST_F(Reach, AtEitherEndOfItsRangeALimbIsExactlyStraightOrFolded) {
  const double nearlyATurn = 2 * std::numbers::pi - 1e-3;
  // clang-format off
  const EndOfRangeCase cases[] = {
      {"right arm stretched", 0, 6, 0, 0, true},
      {"right arm folded, the forearm the longer", 0, 6, 0, 0, false},
      {"left arm with a bent forearm stretched", 0, 5, 0, 0.8, true},
      {"left arm with a bent forearm folded", 0, 5, 0, 0.8, false},
      {"right leg stretched", 0, 10, 0, 0, true},
      {"right leg folded onto its start, the chords equal", 0, 10, 0, 0, false},
      {"left leg with a bent thigh stretched", 0, 9, -1.1, 0, true},
      {"left leg with a bent thigh folded", 0, 9, -1.1, 0, false},
      {"neck stretched", 0, 1, 0, 0, true},
      {"neck folded, the torso the longer", 0, 1, 0, 0, false},
      {"bent torso and neck folded", 0, 1, 0.5, -0.3, false},
      {"chain's last links stretched", 1, 5, 0, 0, true},
      {"chain's last links folded onto their start", 1, 5, 0, 0, false},
      {"chain's middle links, both bent, stretched", 1, 3, 1.5, -2, true},
      {"chain's middle links, the upper bent, folded", 1, 3, 2, 0, false},
      {"chain's last link bent to nearly a turn, stretched", 1, 5, 0, nearlyATurn, true},
      {"chain's last link bent to nearly a turn, folded", 1, 5, 0, nearlyATurn, false},
      {"chain's upper link bent to nearly a turn, stretched", 1, 5, -nearlyATurn, 0, true},
  };
  // clang-format on
  THeadlessProgram program;
  Ext worstJoint = 0, worstEnd = 0;
  for (const EndOfRangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFigure base = program.Form().Figures[static_cast<std::size_t>(c.figure)];
    const TFigureType& type = FigureTypes[base.TypeIndex];
    const std::uint8_t upper = static_cast<std::uint8_t>(type.Segments[c.held].StartVertex - 1);
    base.Bends[upper] = c.upperBend;
    base.Bends[c.held] = c.heldBend;
    base.SetScale(base.Scale);
    const TLimb limb = LimbOf(base, c.held);
    const Ext a = limb.UpperChord, b = limb.HeldChord;
    const Ext D = c.stretched ? a + b : std::fabs(a - b);
    const TRealPoint S = base.Points[type.Segments[upper].StartVertex];
    // Far beyond reach, or inside the inner limit, or on the start itself when folded.
    const Ext away = c.stretched ? 1000 : std::fabs(a - b) / 2;
    // With equal chords the inner limit is the start itself.
    std::vector<Ext> directions;
    if (away > 0) directions.assign(std::begin(kPointerDirections), std::end(kPointerDirections));
    if (!c.stretched) directions.push_back(std::nan(""));  // the pointer on the start
    for (const Ext phi : directions) {
      SCOPED_TRACE(testing::Message() << "towards " << static_cast<double>(phi));
      const bool onStart = std::isnan(phi);
      const TRealPoint T = onStart ? S
                                   : TRealPoint{static_cast<double>(S.X + away * std::cos(phi)),
                                                static_cast<double>(S.Y + away * std::sin(phi))};
      // The direction of the line, as the pointer stored gives it.
      const Ext theta = onStart ? limb.UpperDirection : std::atan2(Ext{T.Y} - S.Y, Ext{T.X} - S.X);
      TFigure f = base;
      PlaceLimb(f, limb, T);
      for (const std::uint8_t k : {upper, c.held}) {
        EXPECT_TRUE(f.Angles[k] > -static_cast<double>(Pi) && f.Angles[k] <= Pi)
            << "segment " << +k << " has angle " << f.Angles[k];
      }
      const Ext joint = std::remainder((Ext{f.Angles[c.held]} + f.Bends[c.held] / 2) -
                                           (Ext{f.Angles[upper]} + f.Bends[upper] / 2),
                                       2 * Pi);
      const Ext jointOff = c.stretched ? std::fabs(joint) : Pi - std::fabs(joint);
      EXPECT_LE(jointOff, 1e-14L) << "the joint is off straight or folded by " << jointOff;
      const TRealPoint E = f.Points[type.Segments[c.held].EndVertex];
      const Ext endOff = std::hypot(Ext{E.X} - (S.X + D * std::cos(theta)),
                                    Ext{E.Y} - (S.Y + D * std::sin(theta)));
      EXPECT_LE(endOff, 1e-10L) << "the end is off its place by " << endOff << " px";
      // Folded with p's chord the longer, i's chord points back towards the start.
      const bool back = !c.stretched && a >= b;
      const Ext heldOff = std::fabs(std::remainder(
          Ext{f.Angles[c.held]} - (theta + (back ? Pi : 0) - f.Bends[c.held] / 2), 2 * Pi));
      EXPECT_LE(heldOff, 2e-15L) << "the held segment's direction is off by " << heldOff;
      worstJoint = std::max({worstJoint, jointOff, heldOff});
      worstEnd = std::max(worstEnd, endOff);
    }
  }
  RecordProperty("worst_joint_rad", testing::PrintToString(static_cast<double>(worstJoint)));
  RecordProperty("worst_end_px", testing::PrintToString(static_cast<double>(worstEnd)));
}

// The chain's last two links reached straight out to the left and folded back from there: the
// title reads 180 as a plain turn's does, never -180, and 0 where the held link points right again.
TEST_F(Reach, StretchedToTheLeftTheTitleReads180AndFoldedBackFromThere0) {
  THeadlessProgram program;
  Drag drag(program, 1, 5);
  drag.Press(true);
  drag.Move({116, 310});
  EXPECT_EQ(drag.Figure().Angles[4], static_cast<double>(Pi));
  EXPECT_EQ(drag.Figure().Angles[5], static_cast<double>(Pi));
  EXPECT_EQ(program.Form().Caption(), "180 , 0");
  drag.Release();
  // The pointer on the links' start: the last link folds back along the one before.
  drag.Press(true);
  drag.Move({222, 310});
  EXPECT_EQ(drag.Figure().Angles[4], static_cast<double>(Pi));
  EXPECT_EQ(drag.Figure().Angles[5], 0);
  EXPECT_EQ(program.Form().Caption(), "0 , 0");
  drag.Release();
}

// The double nearest -pi is stored as the one nearest pi; everything else within a turn is kept.
TEST(WithinATurn, KeepsAngleInMinusPiToPi) {
  const double pi = static_cast<double>(Pi);
  const struct {
    const char* name;
    long double angle;
    double want;
  } cases[] = {
      {"the double nearest -pi", -pi, pi},
      {"just above -pi", -Pi + 1e-19L, pi},
      {"-pi itself", -Pi, pi},
      {"three half turns down", -3 * Pi, pi},
      {"pi", Pi, pi},
      {"the double below -pi, a turn on", std::nextafter(-pi, -4.0),
       static_cast<double>(std::nextafter(-pi, -4.0) + 2 * Pi)},
      {"zero", 0, 0},
      {"a turn and a bit", 2 * Pi + 0.5L, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithinATurn(c.angle), c.want);
  }
}

// A reach drag is a drag like any other to the history: Esc takes it back to the press, and once
// let go it is one step that Ctrl+Z undoes. The same pointer from the same pose reaches the same
// pose again.
TEST_F(Reach, AReachDragIsCancelledAndUndoneAsOneStep) {
  THeadlessProgram program;
  const TFigure start = program.Form().Figures[0];
  Drag drag(program, 0, 6);
  drag.Press(true);
  drag.Move({230, 150});
  drag.Move({250, 90});
  const TFigure reached = drag.Figure();
  program.Window().KeyPress(VK_ESCAPE, ssCtrl);
  EXPECT_TRUE(SamePose(drag.Figure(), start)) << "Esc";
  drag.Move({200, 60});
  EXPECT_TRUE(SamePose(drag.Figure(), start)) << "a move after Esc, nothing held";
  drag.Release();

  drag.Press(true);
  drag.Move({250, 90});
  drag.Release();
  EXPECT_TRUE(SamePose(drag.Figure(), reached));
  program.Window().KeyPress('Z', ssCtrl);
  EXPECT_TRUE(SamePose(drag.Figure(), start)) << "Ctrl+Z";
}

struct PlainCase {
  const char* name;
  void (*scene)(TForm1& form);
  int figure;
  std::uint8_t segment;
  int bendKey;  // the key held through the drag, or 0
};

void StartupScene(TForm1&) {}

// Where reaching does not apply, or a bend key is held, a drag with Ctrl gives, bit for bit, the
// pose and the readout of the same drag without Ctrl.
TEST_F(Reach, WhereItDoesNotApplyCtrlChangesNothing) {
  const PlainCase cases[] = {
      {"Ctrl with Caps Lock held bends the forearm", StartupScene, 0, 6, VK_CAPITAL},
      {"Ctrl with B held bends the forearm", StartupScene, 0, 6, 'B'},
      {"a thigh starts at the root", StartupScene, 0, 8, 0},
      {"the chain's first link starts at the root", StartupScene, 1, 0, 0},
      {"a disc held", DiscScene, 1, 1, 0},
      {"a segment hanging from a disc", DiscScene, 1, 2, 0},
  };
  const Step path[] = {{150, 150}, {40, 300}, {100000, -100000}, {120, 20}};
  for (const PlainCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScene poses[2];
    std::string captions[2];
    for (const bool ctrl : {true, false}) {
      THeadlessProgram program;
      c.scene(program.Form());
      if (c.bendKey != 0) program.Window().KeyPress(c.bendKey);
      Drag drag(program, c.figure, c.segment);
      drag.Press(ctrl);
      for (Step s : path) {
        s.ctrl = ctrl;
        drag.Move(s);
      }
      poses[ctrl] = program.Form().Figures;
      captions[ctrl] = program.Form().Caption();
      drag.Release();
      FigureTypes.clear();
    }
    EXPECT_TRUE(SamePose(poses[0][0], poses[1][0]) && SamePose(poses[0][1], poses[1][1]));
    EXPECT_EQ(captions[0], captions[1]);
  }
}

// Ctrl's held state comes from its key, with repeats changing nothing, and from the modifiers of
// every mouse event; losing the keyboard lets go of it.
TEST_F(Reach, CtrlIsHeldFromItsKeyAndTheMouseUntilTheWindowLosesTheKeyboard) {
  THeadlessProgram program;
  TNullFormPeer& window = program.Window();
  TNullImagePeer& image = program.Image();
  window.KeyPress(VK_CONTROL, ssCtrl);
  EXPECT_TRUE(KeyHeld(VK_CONTROL));
  window.KeyRelease(VK_CONTROL, ssCtrl, true);
  EXPECT_TRUE(KeyHeld(VK_CONTROL)) << "a repeat";
  image.Move(300, 20);
  EXPECT_FALSE(KeyHeld(VK_CONTROL)) << "a mouse event without Ctrl";
  image.Press(300, 20, mbLeft, ssCtrl);
  EXPECT_TRUE(KeyHeld(VK_CONTROL)) << "a mouse event with Ctrl";
  image.Release(300, 20, mbLeft, ssCtrl);
  window.LoseFocus();
  EXPECT_FALSE(KeyHeld(VK_CONTROL));
}

}  // namespace
