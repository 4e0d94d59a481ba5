// What a frame changed, without Qt: the device boxes of the drawing calls, the damage that joins
// them into a few parts, and the frame record that compares a frame with the one shown and says
// what to paint again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "DrawCall.h"
#include "Repaint.h"

// Lets the failures print rectangles.
void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

constexpr TDevice kDevice{1.0, 100, 100};
constexpr TRect kImage{0, 0, 100, 100};

// Whether the device pixel under surface point (x, y) lies in `box`.
bool Holds(const TRect& box, double x, double y, double ratio) {
  const auto px = static_cast<std::int32_t>(std::floor(x * ratio));
  const auto py = static_cast<std::int32_t>(std::floor(y * ratio));
  return px >= box.Left && px < box.Right && py >= box.Top && py < box.Bottom;
}

// Whether every pixel of `box` lies in a part of `damage`.
bool Covered(const TDamage& damage, const TRect& box) {
  for (std::int32_t y = box.Top; y < box.Bottom; ++y) {
    for (std::int32_t x = box.Left; x < box.Right; ++x) {
      if (!damage.Touches(Rect(x, y, x + 1, y + 1))) return false;
    }
  }
  return true;
}

TLineCall Line(int x0, int y0, int x1, int y1, int width = 1) {
  return TLineCall{TPen{clBlack, width}, {x0, y0}, {x1, y1}};
}

TEST(DeviceBox, HoldsEveryPixelTheCallMayPaint) {
  // Points in surface coordinates that each call paints, its pen's reach included.
  struct Case {
    const char* name;
    TDrawCall call;
    std::vector<std::pair<double, double>> painted;
  };
  const Case cases[] = {
      {"a line of a wide pen, its round ends",
       Line(20, 30, 60, 30, 9),
       {{15.6, 30.5}, {65.4, 30.5}, {40.5, 26.1}, {40.5, 34.9}}},
      {"a dot", Line(50, 50, 50, 50, 10), {{45.6, 50.5}, {55.4, 50.5}, {50.5, 45.6}}},
      {"an ellipse, corners in either order",
       TEllipseCall{TPen{clRed, 4}, 70, 70, 30, 40},
       {{28.6, 55}, {72.4, 55}, {50, 38.6}, {50, 72.4}}},
      {"a fill", TFillCall{Rect(10, 20, 30, 40)}, {{10, 20}, {29.9, 39.9}}},
      // Neither end lies up there, but the arc passes the circle's top.
      {"an arc over the top of its circle, the line to it",
       TArcCall{TPen{clBlack, 3}, {5, 50}, 50, 50, 30, 45, 90},
       {{50.5, 19.1}, {5, 50.5}, {29.3, 29.3}, {71.7, 29.3}}},
      {"an arc past a full turn",
       TArcCall{TPen{clBlack, 1}, {80, 50}, 50, 50, 30, 0, 400},
       {{19.6, 50.5}, {81.4, 50.5}, {50.5, 19.6}, {50.5, 81.4}}},
  };
  for (const Case& k : cases) {
    for (const double ratio : {1.0, 1.5, 2.0}) {
      SCOPED_TRACE(testing::Message() << k.name << " at ratio " << ratio);
      const TDevice device{ratio, static_cast<std::int32_t>(100 * ratio),
                           static_cast<std::int32_t>(100 * ratio)};
      const TRect box = DeviceBox(k.call, device);
      for (const auto& [x, y] : k.painted) EXPECT_TRUE(Holds(box, x, y, ratio)) << x << ", " << y;
    }
  }
}

TEST(DeviceBox, IsClippedToTheImage) {
  constexpr std::int32_t kFar = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* name;
    TDrawCall call;
    TRect box;
  };
  const Case cases[] = {
      {"off the image", Line(200, 200, 300, 250, 5), TRect{}},
      {"from far beyond the int range's ends across it", Line(-kFar - 1, 50, kFar, 50, 3),
       TRect{0, 45, 100, 56}},
      {"an arc of a radius that fits no int, from its centre",
       TArcCall{TPen{}, {50, 50}, 50, 50, 3000000000u, 0, 1}, kImage},
      {"an arc of angles that are not numbers",
       TArcCall{TPen{}, {200, 200}, 200, 200, 5, std::numeric_limits<float>::quiet_NaN(), 90},
       kImage},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(DeviceBox(k.call, kDevice), k.box);
  }
}

TEST(DrawCall, ArcsCompareTheirAnglesBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const TArcCall a{TPen{}, {0, 0}, 5, 5, 3, nan, 90};
  EXPECT_EQ(TDrawCall(a), TDrawCall(a));
  TArcCall zero = a, minusZero = a;
  zero.Start = 0;
  minusZero.Start = -0.0f;
  EXPECT_FALSE(TDrawCall(zero) == TDrawCall(minusZero));
  // The same fields under another verb are another call.
  EXPECT_FALSE(TDrawCall(TLineCall{TPen{}, {1, 2}, {3, 4}}) ==
               TDrawCall(TEllipseCall{TPen{}, 1, 2, 3, 4}));
}

TEST(Damage, KeepsApartWhatIsApartAndJoinsWhatOverlaps) {
  struct Case {
    const char* name;
    std::vector<TRect> boxes;
    std::vector<TRect> parts;
  };
  const Case cases[] = {
      {"along a diagonal",
       {{0, 0, 10, 10}, {20, 20, 30, 30}, {40, 40, 50, 50}},
       {{0, 0, 10, 10}, {20, 20, 30, 30}, {40, 40, 50, 50}}},
      {"overlapping much", {{0, 0, 10, 10}, {2, 2, 12, 12}}, {{0, 0, 12, 12}}},
      {"overlapping at a joint",
       {{0, 0, 10, 10}, {8, 8, 18, 18}},
       {{0, 0, 10, 10}, {8, 8, 18, 18}}},
      {"a box that bridges two parts joins all three",
       {{0, 0, 10, 10}, {12, 0, 22, 10}, {8, 0, 14, 10}},
       {{0, 0, 22, 10}}},
      {"empty boxes, one upside down", {{}, {30, 30, 20, 40}}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TDamage damage;
    for (const TRect& box : k.boxes) damage.Add(box);
    ASSERT_EQ(damage.Count(), k.parts.size());
    for (std::size_t i = 0; i < k.parts.size(); ++i) EXPECT_EQ(damage[i], k.parts[i]) << i;
  }
}

TEST(Damage, BeyondItsRoomJoinsABoxWithThePartItGrowsLeast) {
  TDamage damage;
  for (int i = 0; i < 8; ++i) damage.Add(Rect(i * 20, 0, i * 20 + 5, 5));
  damage.Add(Rect(60, 6, 65, 9));  // just below the fourth part
  ASSERT_EQ(damage.Count(), TDamage::kParts);
  EXPECT_EQ(damage[3], Rect(60, 0, 65, 9));
  EXPECT_EQ(damage.TotalArea(), 7 * 25 + 45);
  EXPECT_EQ(damage.Bounds(), Rect(0, 0, 145, 9));
  EXPECT_TRUE(damage.Touches(Rect(62, 7, 63, 8)));
  EXPECT_FALSE(damage.Touches(Rect(5, 0, 20, 5)));
  EXPECT_EQ(TDamage().Bounds(), TRect{});
}

// Draws one frame of `calls` on the record and ends it.
TFrameRecord::TRepaint Frame(TFrameRecord& record, const std::vector<TDrawCall>& calls) {
  record.Begin();
  for (const TDrawCall& call : calls) {
    EXPECT_EQ(record.Take(call), TFrameRecord::TRoute::kKept);
  }
  return record.End();
}

using TKind = TFrameRecord::TRepaint::TKind;

TEST(FrameRecord, RepaintsOnlyTheBoxesOfTheCallsThatDiffer) {
  const TFillCall clear{kImage};
  const TLineCall a = Line(10, 10, 20, 10, 3), b = Line(60, 60, 70, 60, 3);
  const TLineCall c = Line(10, 80, 20, 80, 3), moved = Line(60, 62, 70, 62, 3);
  struct Case {
    const char* name;
    std::vector<TDrawCall> next;
    TKind kind;
    std::vector<TDrawCall> damaged;  // calls whose boxes the parts must hold
    std::vector<TDrawCall> spared;   // calls whose boxes they must not touch
  };
  const Case cases[] = {
      {"the same frame", {clear, a, b}, TKind::kNothing, {}, {a, b}},
      {"one call moved", {clear, a, moved}, TKind::kParts, {b, moved}, {a}},
      {"a call added", {clear, a, b, c}, TKind::kParts, {c}, {a, b}},
      {"a call dropped", {clear, a}, TKind::kParts, {b}, {a}},
      {"the pen changed", {clear, a, Line(60, 60, 70, 60, 4)}, TKind::kParts, {b}, {a}},
      {"more than half the image",
       {clear, a, TFillCall{Rect(0, 0, 100, 60)}},
       TKind::kWhole,
       {},
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TFrameRecord record(kDevice);
    EXPECT_EQ(Frame(record, {clear, a, b}).Kind, TKind::kWhole) << "nothing shown to compare";
    record.TakeDamage();
    const TFrameRecord::TRepaint repaint = Frame(record, k.next);
    EXPECT_EQ(repaint.Kind, k.kind);
    for (const TDrawCall& call : k.damaged) {
      EXPECT_TRUE(Covered(repaint.Parts, DeviceBox(call, kDevice)));
    }
    for (const TDrawCall& call : k.spared) {
      EXPECT_FALSE(repaint.Parts.Touches(DeviceBox(call, kDevice)));
    }
    // What is painted again is what the window is told changed.
    const TDamage damage = record.TakeDamage();
    EXPECT_EQ(damage.Bounds(), k.kind == TKind::kWhole ? kImage : repaint.Parts.Bounds());
    EXPECT_EQ(record.Shown().size(), k.next.size() - 1) << "the clear is the white painted on";
  }
}

// A call painted again is painted whole, so the parts either grow to hold every call that reaches
// into them or are painted aside, whichever touches fewer pixels; only the changed pixels count
// as damage either way.
TEST(FrameRecord, PartsGrowToHoldTheCallsThatReachIntoThemOrArePaintedAside) {
  const TFillCall clear{kImage};
  const TLineCall moving = Line(40, 40, 40, 40, 6), moved = Line(41, 40, 41, 40, 6);
  struct Case {
    const char* name;
    TLineCall neighbour;  // unchanged, drawn after the dot that moves
    bool aside;
  };
  const Case cases[] = {
      {"a short line through the dot", Line(36, 44, 46, 44, 1), false},
      {"a long line through the dot", Line(0, 44, 99, 44, 9), true},
      {"a line far from it", Line(80, 80, 90, 80, 1), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TFrameRecord record(kDevice);
    Frame(record, {clear, moving, k.neighbour});
    record.TakeDamage();
    const TFrameRecord::TRepaint repaint = Frame(record, {clear, moved, k.neighbour});
    ASSERT_EQ(repaint.Kind, TKind::kParts);
    EXPECT_EQ(repaint.Aside, k.aside);
    const TRect neighbour = DeviceBox(k.neighbour, kDevice);
    if (!k.aside) {
      // In place, a call painted there lies in the parts; one that does not reach them is not.
      for (std::size_t i = 0; i < repaint.Parts.Count(); ++i) {
        EXPECT_TRUE(!Meet(repaint.Parts[i], neighbour) || Covered(repaint.Parts, neighbour));
      }
    }
    const TRect changed = Joined(DeviceBox(moving, kDevice), DeviceBox(moved, kDevice));
    EXPECT_EQ(record.TakeDamage().Bounds(), changed);
  }
}

TEST(FrameRecord, AFillOfTheWholeImageStartsTheFrameOver) {
  TFrameRecord record(TDevice{1.5, 150, 150});
  record.Begin();
  EXPECT_EQ(record.Take(Line(1, 1, 5, 5)), TFrameRecord::TRoute::kKept);
  EXPECT_EQ(record.Take(TFillCall{Rect(-5, 0, 100, 100)}), TFrameRecord::TRoute::kKept);
  EXPECT_EQ(record.Take(Line(2, 2, 6, 6)), TFrameRecord::TRoute::kKept);
  // One device pixel short at 1.5 is a call like any other.
  EXPECT_EQ(record.Take(TFillCall{Rect(0, 0, 99, 100)}), TFrameRecord::TRoute::kKept);
  ASSERT_EQ(record.Kept().size(), 2u);
  EXPECT_EQ(record.Kept()[0].Call, TDrawCall(Line(2, 2, 6, 6)));
}

TEST(FrameRecord, WhatChangesTheImageOtherwiseRepaintsTheNextFrameWhole) {
  const std::vector<TDrawCall> calls = {TFillCall{kImage}, Line(10, 10, 20, 10)};
  struct Case {
    const char* name;
    void (*change)(TFrameRecord& record);
  };
  const Case cases[] = {
      {"a call outside a frame",
       [](TFrameRecord& r) { EXPECT_EQ(r.Take(Line(1, 1, 2, 2)), TFrameRecord::TRoute::kPaint); }},
      {"a setting of the painting", [](TFrameRecord& r) { r.Forget(); }},
      {"another image",
       [](TFrameRecord& r) {
         r.SetDevice(TDevice{2, 200, 200});
       }},
      {"the partial repaint off", [](TFrameRecord& r) { r.SetPartial(false); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TFrameRecord record(kDevice);
    Frame(record, calls);
    EXPECT_EQ(Frame(record, calls).Kind, TKind::kNothing);
    record.TakeDamage();
    k.change(record);
    EXPECT_EQ(Frame(record, calls).Kind, TKind::kWhole);
    const TRect surface{0, 0, 100, 100};
    EXPECT_EQ(record.TakeDamage().Bounds(), surface);
  }
}

TEST(FrameRecord, AFrameThatOutgrowsItsRoomIsPaintedAsItComes) {
  TFrameRecord record(kDevice, 3);
  record.Begin();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(record.Take(Line(i, 0, i, 9)), TFrameRecord::TRoute::kKept) << i;
  }
  EXPECT_EQ(record.Take(Line(3, 0, 3, 9)), TFrameRecord::TRoute::kOutgrown);
  // The calls to paint before the one that did not fit.
  ASSERT_EQ(record.Kept().size(), 3u);
  EXPECT_EQ(record.Kept()[2].Call, TDrawCall(Line(2, 0, 2, 9)));
  EXPECT_FALSE(record.Keeping());
  EXPECT_EQ(record.Take(Line(4, 0, 4, 9)), TFrameRecord::TRoute::kPaint);
  EXPECT_EQ(record.End().Kind, TKind::kNothing) << "painted already";
  EXPECT_EQ(record.TakeDamage().Bounds(), kImage);
  // A frame that fits is then painted whole: the image holds no frame it could be compared with.
  EXPECT_EQ(Frame(record, {Line(0, 0, 0, 9)}).Kind, TKind::kWhole);
  EXPECT_EQ(Frame(record, {Line(0, 0, 0, 9)}).Kind, TKind::kNothing);
}

TEST(FrameRecord, DamageIsTakenOutwardsToWholeSurfacePixels) {
  TFrameRecord record(TDevice{1.5, 150, 150});
  Frame(record, {TFillCall{Rect(0, 0, 100, 100)}, Line(40, 40, 40, 40)});
  record.TakeDamage();
  Frame(record, {TFillCall{Rect(0, 0, 100, 100)}, Line(41, 40, 41, 40)});
  const TDamage damage = record.TakeDamage();
  ASSERT_FALSE(damage.IsEmpty());
  // Every device pixel of the parts lies in a surface pixel of the damage.
  for (const TDrawCall& call : {TDrawCall(Line(40, 40, 40, 40)), TDrawCall(Line(41, 40, 41, 40))}) {
    const TRect device = DeviceBox(call, record.Device());
    const TRect surface{static_cast<std::int32_t>(device.Left / 1.5),
                        static_cast<std::int32_t>(device.Top / 1.5),
                        static_cast<std::int32_t>(std::ceil(device.Right / 1.5)),
                        static_cast<std::int32_t>(std::ceil(device.Bottom / 1.5))};
    EXPECT_TRUE(Covered(damage, surface));
  }
  EXPECT_TRUE(record.TakeDamage().IsEmpty()) << "taken once";
}

}  // namespace
