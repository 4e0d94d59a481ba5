// In-betweens on tables of key pairs: the start-up pose and poses turned through every quadrant,
// bent limbs, a mirrored figure, scaled figures, pinned feet and hands, figures in only one frame.
// Each pair is checked for what an animator relies on: the ends of the way are the keys, every
// segment keeps its length and arc, pinned ends stay on their pins, a mirrored pair gives mirrored
// in-betweens, and halving twice gives the quarters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "BuiltinTypes.h"
#include "ForgetsFigureTypes.h"
#include "Inbetween.h"
#include "Limb.h"
#include "Numeric.h"
#include "Scene.h"
#include "SceneBits.h"

namespace {

// Segment numbers within the manikin's type. The same number picks a segment's entry in Angles and
// Bends and is what a pin stores in Segment.
constexpr std::uint8_t kLeftHand = 5, kRightHand = 6, kLeftFoot = 9, kRightFoot = 10;
constexpr double kPi = std::numbers::pi;

// Goes through FigureTypes by the figure's TypeIndex, so the types must be built before this is
// called, and i must be a segment of that type.
TRealPoint EndOf(const TFigure& f, std::uint8_t i) {
  return f.Points[FigureTypes[f.TypeIndex].Segments[i].EndVertex];
}
TRealPoint StartOf(const TFigure& f, std::uint8_t i) {
  return f.Points[FigureTypes[f.TypeIndex].Segments[i].StartVertex];
}
// Widens to Ext before subtracting, so that the difference is not first rounded to double; the
// tolerances below go down to 1e-12.
Ext Distance(TRealPoint a, TRealPoint b) { return std::hypot(Ext{a.X} - b.X, Ext{a.Y} - b.Y); }

// The largest distance between the points of two figures of one type.
Ext Farthest(const TFigure& a, const TFigure& b) {
  // Compares vertex by vertex under the same index, so b needs at least as many points as a;
  // nothing here checks that.
  Ext most = 0;
  for (std::size_t v = 0; v < a.Points.size(); ++v) {
    most = std::max(most, Distance(a.Points[v], b.Points[v]));
  }
  return most;
}

// Figure f flipped about the vertical line x = 170, pins and all.
TSceneFigure Mirrored(TSceneFigure f) {
  // Brings the root, Points[0], onto x = 170 before the flip. A flip that is refused fails the
  // test, but the figure is still returned.
  MoveFigure(f, {170 - f.Points[0].X, 0});
  EXPECT_TRUE(MirrorFigure(f));
  return f;
}

// The two keys of a way, a at t = 0 and b at t = 1. The name is also the key by which two tests
// look a pair up, so renaming one here means renaming it there.
struct Pair {
  std::string name;
  TSceneFigure a, b;
};

class Inbetweens : public ForgetsFigureTypes<> {
 protected:
  void SetUp() override { BuildFigureTypes(); }

  TSceneFigure Manikin() const { return NewFigure(ManikinType, 1.4f, Point(170, 170)); }
  TSceneFigure Chain() const { return NewFigure(ChainType, 1, Point(10, 310)); }
  // Takes the figure by value, so the key it starts from stays as it was. The pose may change
  // angles, bends and the root; PlaceAt then lays the points out again from them. It does not
  // solve pinned limbs, so callers do that afterwards.
  static TSceneFigure Posed(TSceneFigure f, const std::function<void(TSceneFigure&)>& pose) {
    pose(f);
    f.PlaceAt(f.Points[0]);
    return f;
  }
  static void Pinned(TSceneFigure& f, std::uint8_t segment, TRealPoint at) {
    // This toggles, so the segment must not be pinned yet. The pin is then set to the wanted spot
    // and the limb solved to reach it.
    TogglePin(f, segment);
    for (TPin& p : f.Pins) {
      if (p.Segment == segment) p.At = at;
    }
    PlaceLimb(f, LimbOf(f, segment), at);
  }

  std::vector<Pair> Pairs() const {
    std::vector<Pair> pairs;
    const TSceneFigure manikin = Manikin();
    pairs.push_back({"the start-up manikin to itself", manikin, manikin});
    // Every segment turned by a different amount in each quadrant, the root moved.
    for (const double turn : {0.7, 2.2, -2.4, -0.9}) {
      TSceneFigure b = Posed(manikin, [&](TSceneFigure& f) {
        // The factor grows with the segment, so neighbours also turn against one another: with
        // 2.2, segment 0 turns by 2.2 and segment 10 by 4.4, which is past half a turn.
        for (std::size_t i = 0; i < f.Angles.size(); ++i) f.Angles[i] += turn * (1 + 0.1 * i);
        f.Points[0] = {200, 150};
      });
      pairs.push_back({"the manikin turned by " + std::to_string(turn), manikin, b});
    }
    const TSceneFigure bent = Posed(manikin, [](TSceneFigure& f) {
      f.Bends[3] = 1.1;
      f.Bends[kRightHand] = -2.5;
      f.Bends[0] = 0.4;
    });
    const TSceneFigure bentMore = Posed(bent, [](TSceneFigure& f) {
      f.Bends[3] = -0.6;
      // From -2.5 to 5.9 the bend changes by 8.4, more than a full turn, and ends near a closed
      // circle, where the chord is about 6% of the arc.
      f.Bends[kRightHand] = 5.9;
      f.Angles[7] += 1.3;
    });
    pairs.push_back({"bent limbs", bent, bentMore});
    pairs.push_back({"the bent limbs mirrored", Mirrored(bent), Mirrored(bentMore)});
    TSceneFigure large = bentMore;
    // The manikin is made at scale 1.4, so 2.8 is twice that and the 0.35 below a quarter.
    ScaleFigure(large, 2.8f);
    pairs.push_back({"a figure growing twice as large", bent, large});
    TSceneFigure small = manikin;
    ScaleFigure(small, 0.35f);
    pairs.push_back({"a figure shrinking", manikin, small});

    // Both feet pinned where they stand and the root dragged down between the keys.
    TSceneFigure feet = Posed(manikin, [](TSceneFigure& f) {
      f.Angles[kLeftFoot] += 0.35;
      f.Angles[kRightFoot] -= 0.35;
    });
    // Both spots are read before anything is pinned, because the second key must pin the feet at
    // exactly these points.
    const TRealPoint left = EndOf(feet, kLeftFoot), right = EndOf(feet, kRightFoot);
    Pinned(feet, kLeftFoot, left);
    Pinned(feet, kRightFoot, right);
    TSceneFigure crouch = feet;
    MoveFigure(crouch, {0, 40});
    // The pins go back to the first key's spots, and the legs are then solved from a root 40
    // lower. With equal pins in both keys, the feet have no way to go.
    for (TPin& p : crouch.Pins) p.At = p.Segment == kLeftFoot ? left : right;
    for (const TPin& p : crouch.Pins) PlaceLimb(crouch, LimbOf(crouch, p.Segment), p.At);
    pairs.push_back({"a crouch on pinned feet", feet, crouch});
    // Both hands pinned, one pin moved, the torso turned.
    TSceneFigure hands = Posed(manikin, [](TSceneFigure& f) {
      f.Angles[kLeftHand] = kPi / 2;
      f.Angles[kRightHand] = kPi / 2;
    });
    Pinned(hands, kLeftHand, EndOf(hands, kLeftHand));
    Pinned(hands, kRightHand, EndOf(hands, kRightHand));
    // Turning the torso lays the arms out afresh without regard to the pins, so both are solved
    // again below, after the right pin has moved.
    TSceneFigure lean = Posed(hands, [](TSceneFigure& f) { f.Angles[0] += 0.3; });
    for (TPin& p : lean.Pins) {
      // With one pin moved by 25 and the other left, a moving and a resting pin are tested
      // together: halfway, the right one should be 12.5 further along.
      if (p.Segment == kRightHand) p.At.X += 25;
    }
    for (const TPin& p : lean.Pins) PlaceLimb(lean, LimbOf(lean, p.Segment), p.At);
    pairs.push_back({"pinned hands, one moved", hands, lean});
    pairs.push_back({"pinned hands mirrored", Mirrored(hands), Mirrored(lean)});

    const TSceneFigure chain = Chain();
    TSceneFigure wave = Posed(chain, [](TSceneFigure& f) {
      // Sets the angles rather than adding to them, alternately -0.8 and 0.6, so the links zigzag.
      for (std::size_t i = 0; i < f.Angles.size(); ++i) f.Angles[i] = (i % 2 == 0 ? -0.8 : 0.6);
      f.Bends[2] = 1.9;
      f.Points[0] = {40, 280};
    });
    pairs.push_back({"the chain waving", chain, wave});
    return pairs;
  }
};

// The worst of each measure over the tables, printed once the tests are done: what the closing of
// the work reports.
struct Worst {
  Ext end = 0, length = 0, pin = 0, mirror = 0, halving = 0;
  // Runs when the program ends, since the object is global. A measure whose test did not run is
  // printed as 0.
  ~Worst() {
    std::printf("worst: t = 1 off the second key %.3Lg px; a chord off its length %.3Lg of it; "
                "a pinned end off its pin %.3Lg px; mirrored pairs %.3Lg px apart; halving twice "
                "%.3Lg px from the quarters\n",
                end, length, pin, mirror, halving);
  }
};
Worst worst;

// Whether every segment's chord is as long as its arc length and bend make it. A segment's arc
// length is its Length times the figure's Scale: rounded to single precision where the forward pass
// places it, whole where a turn does (the limb solution on a pin).
void ExpectLengthsKept(const TSceneFigure& f) {
  const TFigureType& type = FigureTypes[f.TypeIndex];
  for (std::size_t i = 0; i < type.SegmentCount; ++i) {
    SCOPED_TRACE(testing::Message() << "segment " << i);
    const Ext measured = Distance(StartOf(f, static_cast<std::uint8_t>(i)),
                                  EndOf(f, static_cast<std::uint8_t>(i)));
    // The sign of a bend tells the side it curves to, which does not change the chord's length.
    const Ext b = std::fabs(Ext{f.Bends[i]});
    Ext miss = 1e9;
    const Ext whole = static_cast<double>(Ext{type.Segments[i].Length} * f.Scale);
    // Either rounding of the length is accepted, and the closer one counts, because the figure
    // alone does not tell which code placed the segment.
    for (const Ext L : {Ext{static_cast<float>(whole)}, whole}) {
      // An arc of length L and angle b has radius L / b and chord 2 (L / b) sin(b / 2). With b =
      // 1.1 that is about 0.95 L. A straight segment is taken apart to avoid 0 / 0, and fabs
      // covers bends beyond a full turn, where the sine is negative.
      const Ext chord = b == 0 ? L : L * std::fabs(std::sin(b / 2)) / (b / 2);
      // Relative to the length, but absolute for segments shorter than 1, so a tiny length does
      // not blow up the error.
      miss = std::min(miss, std::fabs(measured - chord) / std::max<Ext>(1, L));
    }
    EXPECT_LE(miss, 1e-12);
    worst.length = std::max(worst.length, miss);
  }
}

TEST_F(Inbetweens, BeginAtTheFirstKeyEndAtTheSecondAndKeepEveryLength) {
  for (const Pair& p : Pairs()) {
    SCOPED_TRACE(p.name);
    // The start must match bit for bit, while the end may be off by rounding, up to 1e-9.
    EXPECT_EQ(BitsOf(InbetweenFigure(p.a, p.b, 0)), BitsOf(p.a)) << "t = 0 is the first key";
    const TSceneFigure end = InbetweenFigure(p.a, p.b, 1);
    EXPECT_LE(Farthest(end, p.b), 1e-9) << "t = 1 is the second key";
    worst.end = std::max(worst.end, Farthest(end, p.b));
    for (const double t : {0.1, 0.25, 0.5, 0.77, 0.93}) {
      SCOPED_TRACE(testing::Message() << "t = " << t);
      ExpectLengthsKept(InbetweenFigure(p.a, p.b, t));
    }
  }
}

TEST_F(Inbetweens, PinnedEndsStayOnPinsOnTheLineBetween) {
  for (const Pair& p : Pairs()) {
    SCOPED_TRACE(p.name);
    for (const double t : {0.2, 0.5, 0.8}) {
      const TSceneFigure f = InbetweenFigure(p.a, p.b, t);
      // Goes over the pins the in-between holds, so a pin it carries from one key alone fails
      // here. One that it dropped would not be noticed.
      for (const TPin& pin : f.Pins) {
        const TPin* a = PinOn(p.a, pin.Segment);
        const TPin* b = PinOn(p.b, pin.Segment);
        ASSERT_TRUE(a != nullptr && b != nullptr) << "a pin in only one key is not held";
        // The pin itself goes in a straight line at even speed: the hand pin moved by 25 stands 5
        // along at t = 0.2. The segment's end is then measured against this pin.
        EXPECT_NEAR(pin.At.X, a->At.X + t * (b->At.X - a->At.X), 1e-12);
        EXPECT_NEAR(pin.At.Y, a->At.Y + t * (b->At.Y - a->At.Y), 1e-12);
        EXPECT_LE(Distance(EndOf(f, pin.Segment), pin.At), 1e-9)
            << "segment " << int{pin.Segment} << " at t = " << t;
        worst.pin = std::max(worst.pin, Distance(EndOf(f, pin.Segment), pin.At));
      }
    }
  }
}

TEST_F(Inbetweens, FeetPinnedAtOneSpotDoNotMoveAtAll) {
  const auto pairs = Pairs();
  // The name must be in the table, as the result is used without a check. The reference points
  // into pairs, which has to outlive it.
  const Pair& crouch = *std::find_if(pairs.begin(), pairs.end(),
                                     [](const Pair& p) { return p.name == "a crouch on pinned feet"; });
  for (int k = 1; k <= 9; ++k) {
    const TSceneFigure f = InbetweenFigure(crouch.a, crouch.b, k / 10.0);
    for (const std::uint8_t foot : {kLeftFoot, kRightFoot}) {
      EXPECT_LE(Distance(EndOf(f, foot), EndOf(crouch.a, foot)), 1e-9) << "foot " << int{foot};
    }
    // The 40 is the distance the crouch moves the root, so at k = 5 it stands 20 lower.
    EXPECT_NEAR(f.Points[0].Y, crouch.a.Points[0].Y + 40 * k / 10.0, 1e-9) << "the root goes down";
  }
}

TEST_F(Inbetweens, AMirroredPairGivesMirroredInbetweens) {
  const auto pairs = Pairs();
  for (const auto& [plain, mirrored] :
       {std::pair{"bent limbs", "the bent limbs mirrored"},
        std::pair{"pinned hands, one moved", "pinned hands mirrored"}}) {
    SCOPED_TRACE(plain);
    const auto find = [&](const char* name) {
      return *std::find_if(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.name == name; });
    };
    const Pair p = find(plain), m = find(mirrored);
    for (const double t : {0.25, 0.5, 0.75}) {
      // Mirrors the in-between of the plain keys and compares it with the in-between of the
      // mirrored keys; the order of the two steps must not matter.
      const Ext apart =
          Farthest(Mirrored(InbetweenFigure(p.a, p.b, t)), InbetweenFigure(m.a, m.b, t));
      EXPECT_LE(apart, 1e-9) << "t = " << t;
      worst.mirror = std::max(worst.mirror, apart);
    }
  }
}

TEST_F(Inbetweens, HalvingTwiceGivesTheQuartersOfThreeEvenFrames) {
  for (const Pair& p : Pairs()) {
    SCOPED_TRACE(p.name);
    const TSceneFigure half = InbetweenFigure(p.a, p.b, 0.5);
    // Uses an in-between as a key in its turn, so its angles, bends, scale and pins must be as
    // good as a drawn key's, not just its points.
    const TSceneFigure quarter = InbetweenFigure(p.a, half, 0.5);
    const TSceneFigure threeQuarters = InbetweenFigure(half, p.b, 0.5);
    // Three even frames lie at 1/4, 2/4 and 3/4 of the way.
    const double even[] = {InbetweenFraction(1, 3, TTiming::kEven),
                           InbetweenFraction(2, 3, TTiming::kEven),
                           InbetweenFraction(3, 3, TTiming::kEven)};
    const Ext off[] = {Farthest(quarter, InbetweenFigure(p.a, p.b, even[0])),
                       Farthest(half, InbetweenFigure(p.a, p.b, even[1])),
                       Farthest(threeQuarters, InbetweenFigure(p.a, p.b, even[2]))};
    for (const Ext o : off) {
      EXPECT_LE(o, 1e-9);
      worst.halving = std::max(worst.halving, o);
    }
  }
}

TEST_F(Inbetweens, TurnTheShorterWayAndHalfATurnTheWayTheParentWent) {
  const TSceneFigure chain = Chain();
  struct Case {
    const char* name;
    double parentTurn;  // link 0's turn from the first key to the second
    double childTurn;   // link 1's turn relative to link 0
    double halfway;     // link 1's direction relative to link 0 halfway
  };
  const Case cases[] = {
      {"a quarter turn clockwise", 0, kPi / 2, kPi / 4},
      {"three quarters clockwise go a quarter back", 0, 3 * kPi / 2, -kPi / 4},
      {"from -270 degrees to 0 the short way", 0, 3 * kPi / 2 - 2 * kPi, -kPi / 4},
      {"half a turn with the parent still: clockwise", 0, kPi, kPi / 2},
      {"half a turn with the parent turning back", -0.4, kPi, -kPi / 2},
      {"half a turn with the parent turning on", 0.4, -kPi, kPi / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSceneFigure b = Posed(chain, [&](TSceneFigure& f) {
      for (std::size_t i = 0; i < f.Angles.size(); ++i) f.Angles[i] += c.parentTurn;
      // Starts at link 1, so the later links turn along with it and only the joint between links 0
      // and 1 changes its relative angle.
      for (std::size_t i = 1; i < f.Angles.size(); ++i) f.Angles[i] += c.childTurn;
    });
    const TSceneFigure half = InbetweenFigure(chain, b, 0.5);
    EXPECT_NEAR(half.Angles[0], c.parentTurn / 2, 1e-12) << "the root link";
    // The remainder drops whole turns, so directions are compared and not the raw angles. Three
    // quarters of a turn, 3 pi / 2, is the same as -pi / 2, and half of that gives the expected
    // -pi / 4.
    EXPECT_NEAR(std::remainder(half.Angles[1] - half.Angles[0] - c.halfway, 2 * kPi), 0, 1e-12);
  }
}

TEST_F(Inbetweens, AFigureInOneKeyOnlyIsAsInTheFirstOrAbsent) {
  TScene first = {Manikin(), Chain()};
  TScene next = {Posed(Manikin(), [](TSceneFigure& f) { f.Angles[0] += 0.5; })};
  const TScene half =
      InbetweenScene(first, 0.5, [&](const TSceneFigure& f) -> const TSceneFigure* {
        // The callback finds a figure's partner in the second key; null says that it has none.
        return f.TypeIndex == ManikinType ? &next[0] : nullptr;
      });
  ASSERT_EQ(half.size(), 2u);
  EXPECT_NEAR(half[0].Angles[0], first[0].Angles[0] + 0.25, 1e-12) << "the manikin in both";
  EXPECT_EQ(BitsOf(half[1]), BitsOf(first[1])) << "the chain only in the first key";
  const TScene none = InbetweenScene(next, 0.5, [](const TSceneFigure&) { return nullptr; });
  EXPECT_EQ(BitsOf(none), BitsOf(next));
}

TEST(InbetweenTiming, EvenStepsAndASmoothStepSlowNearTheKeys) {
  // These fractions are exact in binary, so they can be compared without a tolerance.
  EXPECT_EQ(InbetweenFraction(1, 1, TTiming::kEven), 0.5);
  EXPECT_EQ(InbetweenFraction(1, 1, TTiming::kEase), 0.5);
  EXPECT_EQ(InbetweenFraction(2, 3, TTiming::kEven), 0.5);
  EXPECT_EQ(InbetweenFraction(1, 3, TTiming::kEven), 0.25);
  EXPECT_EQ(InbetweenFraction(1, 3, TTiming::kEase), 0.15625);  // 3/16 - 2/64
  // The mirror image of the first step: 27/16 - 54/64 = 54/64, which is 1 - 0.15625.
  EXPECT_EQ(InbetweenFraction(3, 3, TTiming::kEase), 0.84375);
  for (int k = 1; k < 100; ++k) {
    // Strictly rising, so no two frames of a long run fall on the same fraction, even near the
    // keys where the steps are smallest.
    EXPECT_LT(InbetweenFraction(k, 100, TTiming::kEase), InbetweenFraction(k + 1, 100, TTiming::kEase));
  }
}

}  // namespace
