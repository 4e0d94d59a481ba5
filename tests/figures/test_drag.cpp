// Handle dragging: turning and bending one segment, the snap to straight, which keys choose the
// mode, the rigid turn of everything below, and the caption readout.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "BuiltinTypes.h"
#include "FigureUnit.h"
#include "Forms.h"
#include "Keyboard.h"
#include "Numeric.h"
#include "SysUtils.h"

namespace {

constexpr double kPi = std::numbers::pi;

enum Keys { kNone = 0, kCaps = 1, kShift = 2, kB = 4 };

// Holds the caption and a clean key table for each test; the readout uses '.' whatever the
// locale of the machine running the tests.
class DragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_settings_ = FormatSettings;
    FormatSettings = TFormatSettings{};
    SetMainForm(&form_);
    PressOnly(kNone);
    SetKeyToggled(VK_CAPITAL, false);
  }
  void TearDown() override {
    PressOnly(kNone);
    SetKeyToggled(VK_CAPITAL, false);
    SetMainForm(nullptr);
    FormatSettings = saved_settings_;
  }

  static void PressOnly(int keys) {
    ReleaseAllKeys();
    SetKeyDown(VK_CAPITAL, (keys & kCaps) != 0);
    SetKeyDown(VK_SHIFT, (keys & kShift) != 0);
    SetKeyDown(VK_B_PLACE, (keys & kB) != 0);
  }

  // A figure of two segments: segment 0 from the root at P, of length L (Scale 1) with the given
  // angle and bend, and segment 1 hanging from its end at angle 0, whose angle after a drag is
  // therefore the delta that the dragged segment passed to its children.
  static TFigure Probe(TRealPoint P, double angle, double bend, float L,
                       std::uint8_t kind = skStroke) {
    FigureTypes.assign(1, TFigureType{});
    FigureTypes[0].AddSegment(0, kind, L, 5, angle, 0);
    FigureTypes[0].AddSegment(1, skStroke, 10, 5, 0, 0);
    TFigure f;
    f.SetType(0);
    f.Bends[0] = bend;
    f.PlaceAt(P);
    return f;
  }

  TCustomForm form_;
  TFormatSettings saved_settings_;
};

struct DragCase {
  const char* name;
  TRealPoint start;
  double angle, bend;
  float length;
  TRealPoint pointer;
  int keys;
  bool wasBent;
  double angleAfter, bendAfter, delta;
  TRealPoint end;
  const char* readout;
};

// Angles, bends and deltas are given to four decimals and checked to half a unit of the fourth;
// end points to three decimals, checked to half a unit of the third; the readout exactly.
constexpr double kAngleTolerance = 5e-5;
constexpr double kPointTolerance = 5e-4;

// Name; start, angle, bend, length before; pointer, keys held, WasBent; angle, bend and delta
// after, the end point and the readout.
// clang-format off
const DragCase kWorkedCases[] = {
  {"1 turn the chain's first link to -45 degrees",
   {10, 310},  0,   0,     53, {40, 280},  kNone,          false,
   -0.7854,  0,       -0.7854, {47.477, 272.523},  "-45 , 0"},
  {"2 turn across pi: the angle stays in range, the delta does not",
   {100, 100}, 3.0, 0,     40, {50, 90},   kNone,          false,
   -2.9442,  0,       -5.9442, {60.777, 92.155},   "-169 , 0"},
  {"3 pointer on the start vertex turns to angle 0",
   {100, 100}, 1.0, 0,     40, {100, 100}, kNone,          false,
   0,        0,       -1.0,    {140, 100},         "0 , 0"},
  {"4 bend a quarter circle upwards",
   {10, 310},  0,   0,     53, {40, 280},  kCaps,          false,
   0,        -1.5708, -1.5708, {43.741, 276.259},  "0 , -90"},
  {"5 pointer square to the direction: a half circle",
   {100, 100}, 0,   0,     40, {100, 130}, kCaps,          false,
   0,        3.1416,  3.1416,  {100.000, 125.465}, "0 , 180"},
  {"6 pointer behind the start: more than a half circle",
   {100, 100}, 0,   0,     40, {80, 105},  kCaps,          false,
   0,        5.7932,  5.7932,  {96.751, 100.812},  "0 , 332"},
  {"7 just below the line behind the start: nearly a full circle",
   {100, 100}, 0,   0,     40, {40, 101},  kCaps,          false,
   0,        6.2499,  6.2499,  {99.787, 100.004},  "0 , 358"},
  {"8 just above that line: nearly a full circle the other way",
   {100, 100}, 0,   0,     40, {40, 99},   kCaps,          false,
   0,        -6.2499, -6.2499, {99.787, 99.996},   "0 , -358"},
  {"9 on the line behind the start: straight, no folding back",
   {100, 100}, 0,   0.5,   40, {60, 100},  kCaps,          false,
   0,        0,       -0.5,    {140, 100},         "0 , 0"},
  {"10 a small bend without WasBent does not snap",
   {100, 100}, 0,   0,     40, {150, 102}, kCaps,          false,
   0,        0.0800,  0.0800,  {139.957, 101.598}, "0 , 4.58"},
  {"11 a small bend with WasBent snaps straight",
   {100, 100}, 0,   0.3,   40, {150, 102}, kCaps,          true,
   0,        0,       -0.3,    {140, 100},         "0 , 0"},
  {"12 Shift keeps the small bend",
   {100, 100}, 0,   0.3,   40, {150, 102}, kCaps | kShift, true,
   0,        0.0800,  -0.2200, {139.957, 101.598}, "0 , 4.58"},
  {"13 a bent segment turns until its chord points at the pointer",
   {100, 100}, 0,   kPi / 2, 53, {100, 150}, kNone,         false,
   0.7854,   1.5708,  0.7854,  {100.000, 147.717}, "45 , 90"},
  {"14 a turned arc past pi is wrapped once",
   {100, 100}, 2.5, -2.0,  40, {51, 112},  kNone,          false,
   -2.3818,  -2.0,    1.4014,  {67.307, 108.006},  "-136 , -115"},
  {"15 a turned arc below -pi is wrapped once",
   {100, 100}, 0,   2.0,   40, {50, 93},   kNone,          false,
   2.2807,   2.0,     -4.0025, {66.666, 95.333},   "131 , 115"},
};
// clang-format on

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

// "Row07_JustBelowTheLineBehindTheStartNearlyAFullCircle" from "7 just below the line ...": the
// row number, two digits so that a filter on Row07 finds one row, then the words run together.
std::string RowName(const ::testing::TestParamInfo<DragCase>& info) {
  const std::string_view text = info.param.name;
  const std::size_t digits = text.find(' ');
  std::string name =
      "Row" + std::string(digits < 2 ? 1 : 0, '0') + std::string(text.substr(0, digits)) + '_';
  bool wordStart = true;
  for (std::size_t i = digits; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      wordStart = false;
    } else if (c == '-' && wordStart) {
      name += "Minus";  // a sign, as in "-45" or "-pi"
    } else if (c != '\'') {
      wordStart = true;
    }
  }
  return name;
}

class WorkedRowTest : public DragTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(WorkedRowTest, DragGivesTheRowsPose) {
  const DragCase& c = GetParam();
  TFigure f = Probe(c.start, c.angle, c.bend, c.length);
  PressOnly(c.keys);
  f.DragHandle(0, c.pointer, c.wasBent);
  EXPECT_NEAR(f.Angles[0], c.angleAfter, kAngleTolerance);
  EXPECT_NEAR(f.Bends[0], c.bendAfter, kAngleTolerance);
  EXPECT_NEAR(f.Angles[1], c.delta, kAngleTolerance);
  EXPECT_NEAR(f.Points[1].X, c.end.X, kPointTolerance);
  EXPECT_NEAR(f.Points[1].Y, c.end.Y, kPointTolerance);
  EXPECT_EQ(form_.Caption(), c.readout);
  // Bending leaves the angle alone and turning the bend; a straightened segment is exactly
  // straight, since drawing tells lines from arcs by an exact comparison.
  if (c.keys & kCaps) {
    EXPECT_EQ(f.Angles[0], c.angle);
  } else {
    EXPECT_EQ(f.Bends[0], c.bend);
  }
  if (c.bendAfter == 0) {
    EXPECT_EQ(f.Bends[0], 0.0);
  }
  EXPECT_EQ(f.Points[0], c.start);
}

INSTANTIATE_TEST_SUITE_P(WorkedRows, WorkedRowTest, ::testing::ValuesIn(kWorkedCases), RowName);

// The key in B's place is a second bend key: every worked row that bends with Caps Lock gives
// the same pose, to the bit, and the same readout with B instead, and with both; the snap and
// Shift's keeping of a small bend included.
TEST_F(DragTest, TheBKeyBendsAsCapsLockDoesOnEveryWorkedRow) {
  for (const DragCase& c : kWorkedCases) {
    if ((c.keys & kCaps) == 0) continue;
    SCOPED_TRACE(c.name);
    TFigure caps = Probe(c.start, c.angle, c.bend, c.length);
    PressOnly(c.keys);
    caps.DragHandle(0, c.pointer, c.wasBent);
    const std::string readout = form_.Caption();
    for (const int keys : {(c.keys & ~kCaps) | kB, c.keys | kB}) {
      SCOPED_TRACE((keys & kCaps) != 0 ? "both held" : "B instead of Caps Lock");
      TFigure f = Probe(c.start, c.angle, c.bend, c.length);
      PressOnly(keys);
      f.DragHandle(0, c.pointer, c.wasBent);
      EXPECT_EQ(f.Points, caps.Points);
      EXPECT_EQ(f.Angles, caps.Angles);
      EXPECT_EQ(f.Bends, caps.Bends);
      EXPECT_EQ(form_.Caption(), readout);
    }
  }
}

TEST_F(DragTest, SquarePointerWhereRoundingCarriesTheArcCosineBelowMinusOne) {
  // A segment at pi/4 from (100, 100), pointer 20 px square to it at (80, 120). In single
  // precision the direction is a hair short of unit length, and r = c2 / (2 h) rounds to just
  // under half the chord, so 1 - c2 / (2 r^2) comes out 6.8e-8 below -1.
  const TRealPoint P{100, 100}, pointer{80, 120};
  const double a = kPi / 4;
  {
    const Ext s = std::sin(Ext{a});
    const Ext co = std::cos(Ext{a});
    const TRealPoint N = RealPoint(static_cast<float>(-s), static_cast<float>(co));
    const TRealPoint C = SubPoints(pointer, P);
    const float h = DotProduct(N, C), c2 = DotProduct(C, C);
    const float r = static_cast<float>(Ext{c2} / (2.0L * h));
    ASSERT_LT(1 - Ext{c2} / (2.0L * r * r), -1.0L)
        << "this case no longer exercises the arc cosine's range";
  }
  TFigure f = Probe(P, a, 0, 40);
  PressOnly(kCaps);
  f.DragHandle(0, pointer, false);
  EXPECT_EQ(f.Bends[0], kPi);
  // A half circle ends on the ray to the pointer, 2L/pi from the start.
  const double reach = 2 * 40 / kPi;
  EXPECT_NEAR(f.Points[1].X, 100 - reach / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(f.Points[1].Y, 100 + reach / std::sqrt(2.0), 1e-9);
  EXPECT_EQ(form_.Caption(), "45 , 180");
}

TEST_F(DragTest, SnapBoundaryAtFiveDegrees) {
  // The pointer 50 px out at half the wanted bend from the segment's direction; the float
  // pointer coordinates shift the bend by about 1e-5 degrees, well inside the margin.
  struct Case {
    const char* name;
    double degrees;
    bool snaps;
    const char* readout;
  };
  const Case cases[] = {
      {"4.9998 degrees snaps", 4.9998, true, "0 , 0"},
      {"5.0002 degrees stays", 5.0002, false, "0 , 5"},
      {"-4.9998 degrees snaps", -4.9998, true, "0 , 0"},
      {"-5.0002 degrees stays", -5.0002, false, "0 , -5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double half = c.degrees / 2 * kPi / 180;
    const TRealPoint pointer = RealPoint(static_cast<float>(100 + 50 * std::cos(half)),
                                         static_cast<float>(100 + 50 * std::sin(half)));
    TFigure f = Probe({100, 100}, 0, 0.3, 40);
    PressOnly(kCaps);
    f.DragHandle(0, pointer, true);
    if (c.snaps) {
      EXPECT_EQ(f.Bends[0], 0.0);
    } else {
      EXPECT_NEAR(f.Bends[0], c.degrees * kPi / 180, 1e-6);
    }
    EXPECT_EQ(form_.Caption(), c.readout);
  }
}

TEST_F(DragTest, TurnsWhereNoBendKeyBends) {
  struct Case {
    const char* name;
    int held;  // a key held down, or 0
    bool capsToggled;
    std::uint8_t kind;
  };
  const Case cases[] = {
      {"Caps Lock light on but key up", 0, true, skStroke},
      {"Caps Lock held on a disc", VK_CAPITAL, false, skDisc},
      {"B held on a disc", VK_B_PLACE, false, skDisc},
      {"the letter B that another layout puts elsewhere", 'B', false, skStroke},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFigure f = Probe({10, 310}, 0, 0, 53, c.kind);
    PressOnly(kNone);
    if (c.held != 0) SetKeyDown(c.held, true);
    SetKeyToggled(VK_CAPITAL, c.capsToggled);
    f.DragHandle(0, {40, 280}, false);
    EXPECT_NEAR(f.Angles[0], -kPi / 4, 1e-15);
    EXPECT_EQ(f.Bends[0], 0.0);
    EXPECT_EQ(form_.Caption(), "-45 , 0");
  }
}

TEST_F(DragTest, ReadoutIsWrittenOnEveryCallAndSkippedWithoutAMainForm) {
  TFigure f = Probe({10, 310}, 0, 0, 53);
  f.DragHandle(0, {40, 280}, false);
  form_.SetCaption("stale");
  f.DragHandle(0, {40, 280}, false);
  EXPECT_EQ(form_.Caption(), "-45 , 0");

  SetMainForm(nullptr);
  f.DragHandle(0, {10, 250}, false);
  EXPECT_NEAR(f.Angles[0], -kPi / 2, 1e-15);
  EXPECT_EQ(form_.Caption(), "-45 , 0");
}

TEST_F(DragTest, BendingShowsADriftedAngleAsStored) {
  // A segment turned along with its parent can hold an angle far outside one turn; only the
  // dragged segment's own turn wraps it.
  TFigure f = Probe({100, 100}, 6 * kPi, 0, 40);
  PressOnly(kCaps);
  f.DragHandle(0, {140, 100}, false);
  EXPECT_EQ(f.Angles[0], 6 * kPi);
  EXPECT_EQ(form_.Caption(), "1.08E3 , 0");
}

TEST_F(DragTest, TurningABentSegmentWithADriftedAngleWrapsItIntoOneTurn) {
  // A bent segment turns by its chord, so whole turns that its angle gathered while it hung below
  // another stay in the sum; one 2 pi off is not enough to bring 4 pi + 0.5 back. The pose must be
  // the one the undrifted segment reaches, with the angle inside [-pi, pi].
  struct Case {
    const char* name;
    double drift;
  };
  const Case cases[] = {{"two turns up", 4 * kPi},
                        {"three turns down", -6 * kPi},
                        {"one turn, the single wrap", 2 * kPi}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFigure plain = Probe({100, 100}, 0.5, 1.0, 40);
    TFigure drifted = Probe({100, 100}, 0.5 + c.drift, 1.0, 40);
    PressOnly(kNone);
    plain.DragHandle(0, {60, 130}, true);
    drifted.DragHandle(0, {60, 130}, true);
    EXPECT_LE(std::fabs(drifted.Angles[0]), kPi);
    EXPECT_NEAR(drifted.Angles[0], plain.Angles[0], 1e-12);
    EXPECT_NEAR(drifted.Points[2].X, plain.Points[2].X, 1e-9);
    EXPECT_NEAR(drifted.Points[2].Y, plain.Points[2].Y, 1e-9);
  }
}

// The manikin at scale 1, where the forward pass and dragging agree on every segment's length.
class SubtreeTest : public DragTest {
 protected:
  void SetUp() override {
    DragTest::SetUp();
    BuildFigureTypes();
    manikin_.SetType(ManikinType);
    manikin_.MoveBy(RealPoint(170, 170));
    manikin_.Bends[6] = 0.7;   // a bent forearm below the shoulders
    manikin_.Bends[8] = -0.4;  // and a bent right thigh
    manikin_.SetScale(1.0f);
  }

  TFigure manikin_;
};

TEST_F(SubtreeTest, EverythingBelowTurnsRigidlyAndNothingElseMoves) {
  struct Case {
    const char* name;
    std::uint8_t segment;
    TRealPoint pointer;
    int keys;
    std::vector<std::uint8_t> below;  // segments hanging below the dragged one
  };
  const Case cases[] = {
      {"turn the torso: its delta is nearly a whole turn",
       0,
       {230, 110},
       kNone,
       {1, 2, 3, 4, 5, 6}},
      {"bend the right upper arm", 4, {250, 150}, kCaps, {6}},
      {"turn the bent right thigh", 8, {240, 200}, kNone, {10}},
      {"turn a hand: only its end vertex moves", 6, {150, 230}, kNone, {}},
  };
  const TFigureType& type = FigureTypes[ManikinType];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFigure f = manikin_;
    PressOnly(c.keys);
    f.DragHandle(c.segment, c.pointer, false);

    const std::uint8_t joint = type.Segments[c.segment].EndVertex;
    const double delta = (f.Angles[c.segment] - manikin_.Angles[c.segment]) +
                         (f.Bends[c.segment] - manikin_.Bends[c.segment]);
    const double cd = std::cos(delta), sd = std::sin(delta);
    std::vector<bool> moved(type.SegmentCount, false);
    moved[c.segment] = true;
    for (std::uint8_t s : c.below) {
      SCOPED_TRACE(static_cast<int>(s));
      moved[s] = true;
      // Same bend, same direction relative to the dragged segment (angles agree up to whole
      // turns), and the same place relative to the dragged segment's end, turned by delta.
      EXPECT_EQ(f.Bends[s], manikin_.Bends[s]);
      EXPECT_NEAR(std::remainder(f.Angles[s] - manikin_.Angles[s] - delta, 2 * kPi), 0, 1e-12);
      const std::uint8_t v = type.Segments[s].EndVertex;
      const double bx = manikin_.Points[v].X - manikin_.Points[joint].X;
      const double by = manikin_.Points[v].Y - manikin_.Points[joint].Y;
      EXPECT_NEAR(f.Points[v].X - f.Points[joint].X, bx * cd - by * sd, 1e-9);
      EXPECT_NEAR(f.Points[v].Y - f.Points[joint].Y, bx * sd + by * cd, 1e-9);
    }
    EXPECT_EQ(f.Points[0], manikin_.Points[0]);
    for (std::uint8_t s = 0; s < type.SegmentCount; ++s) {
      if (moved[s]) continue;
      SCOPED_TRACE(static_cast<int>(s));
      EXPECT_EQ(f.Angles[s], manikin_.Angles[s]);
      EXPECT_EQ(f.Bends[s], manikin_.Bends[s]);
      EXPECT_EQ(f.Points[type.Segments[s].EndVertex], manikin_.Points[type.Segments[s].EndVertex]);
    }
  }
}

// A turn that leaves a part below for the next turn to place, then that turn: every value, bit
// for bit, what two whole turns give.
TEST_F(SubtreeTest, TurningBeforeALaterTurnGivesWhatTwoTurnsGive) {
  struct Case {
    const char* name;
    std::uint8_t first, later;
  };
  const Case cases[] = {
      {"the upper arm, then its bent forearm", 4, 6},
      {"the thigh, then the shin", 8, 10},
      {"the torso, then the right forearm far below", 0, 6},
      {"the forearm, then itself", 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFigure twice = manikin_, before = manikin_;
    twice.TurnSubtree(c.first, 0.3);
    twice.TurnSubtree(c.later, -1.1);
    before.TurnSubtreeBefore(c.first, 0.3, c.later);
    before.TurnSubtree(c.later, -1.1);
    for (std::size_t v = 0; v < twice.Points.size(); ++v) {
      EXPECT_EQ(before.Points[v], twice.Points[v]) << "vertex " << v;
    }
    EXPECT_EQ(before.Angles, twice.Angles);
  }
}

TEST_F(DragTest, DraggedLengthIsTheExactProductOfLengthAndScale) {
  // The forward pass rounds 33 * 1.4f to single (46.2000007629...), a drag does not
  // (46.1999992132...), so the turned neck ends 1.5e-6 px nearer its start than before.
  BuildFigureTypes();
  TFigure f;
  f.SetType(ManikinType);
  f.MoveBy(RealPoint(170, 170));
  f.SetScale(1.4f);
  f.DragHandle(1, {250, f.Points[1].Y}, false);
  EXPECT_NEAR(f.Points[2].X - f.Points[1].X, static_cast<double>(33.0f) * 1.4f, 1e-12);
  EXPECT_NEAR(f.Points[2].Y, f.Points[1].Y, 1e-12);
}

// The least bend a drag makes. A pointer bends only when it lies more than 0.001 px off the
// segment's direction, and the farther it is, the less an arc through it turns: pointers in whole
// pixels along a direction, at the far end of the window system's range (65536 px), from a start
// 2000 px outside the surface, are the slightest bends there are. None is below
// kSmallestDragBend, and the slightest comes within a tenth of it. Beyond that range, at ten
// million pixels, the arithmetic's own floor holds: the cosine is a long double below 1, so the
// angle is at least acos(1 - 2^-64), and there the slightest bend lands on it.
TEST_F(DragTest, NoDragBendsASegmentByLessThanTheSmallestDragBend) {
  PressOnly(kCaps);
  struct Case {
    const char* name;
    TRealPoint start;
    double degrees;
  };
  const Case cases[] = {
      {"down and right, just off the diagonal", {-2000, -2000}, 44.3},
      {"up and left, just off the diagonal", {2340, 2340}, -135.2},
      {"right, a hair down", {-2000, 170}, 0.7},
      {"right, a hundredth of a degree down", {-2000, 170}, 0.01},
  };
  double slightest = kPi;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFigure f = Probe(c.start, c.degrees * kPi / 180, 0, 53);
    const Ext slope = std::tan(Ext{f.Angles[0]});
    const int side = std::cos(f.Angles[0]) > 0 ? 1 : -1;
    for (int k = 0; k < 6000; ++k) {
      const int x = side * (65535 - k);
      const Ext y = c.start.Y + (x - Ext{c.start.X}) * slope;
      for (const Ext pixel : {std::floor(y), std::ceil(y)}) {
        f.DragHandle(0, RealPoint(static_cast<float>(x), static_cast<float>(pixel)), false);
        const double bend = std::fabs(f.Bends[0]);
        if (bend == 0) continue;
        ASSERT_GE(bend, kSmallestDragBend) << "pointer (" << x << ", " << pixel << ")";
        slightest = std::min(slightest, bend);
      }
    }
  }
  EXPECT_LT(slightest, 1.1 * kSmallestDragBend) << "the bound is far below the slightest bend";

  const double floor = static_cast<double>(std::acos(1 - std::ldexp(1.0L, -64)));
  TFigure f = Probe({0, 0}, 0.3, 0, 53);
  slightest = kPi;
  for (int k = 0; k < 20000; ++k) {
    const double t = 9.9e6 - k * 0.37;
    const double offset = (k % 7) * 0.0004;
    f.DragHandle(0,
                 RealPoint(static_cast<float>(t * std::cos(0.3)),
                           static_cast<float>(t * std::sin(0.3) + offset)),
                 false);
    const double bend = std::fabs(f.Bends[0]);
    if (bend == 0) continue;
    ASSERT_GE(bend, floor);
    slightest = std::min(slightest, bend);
  }
  EXPECT_EQ(slightest, floor);
}

}  // namespace
