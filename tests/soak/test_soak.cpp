// Randomized soak of the pose under the window's own event stream: presses through HandleAt,
// root drags through MoveBy by integer differences, joint drags through DragHandle, with Caps Lock
// and Shift held at random through the key table. After every event the whole pose is checked.
//
// The run is deterministic: each scene has a fixed seed, printed with any failure together with
// the event that broke the pose. STICKPOSE_SOAK_SEED replays another seed, STICKPOSE_SOAK_EVENTS
// sets the number of events (the long run under the CTest label "soak" asks for ten million).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltinTypes.h"
#include "FigureUnit.h"
#include "Forms.h"
#include "Keyboard.h"
#include "StartupFigures.h"

namespace {

using Ext = long double;
constexpr double pi = std::numbers::pi;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : fallback;
}

// Draws from the engine's raw output, whose sequence the standard fixes, rather than through the
// library's distributions, whose results differ between implementations.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  double Real(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(engine_() >> 11) * 0x1p-53;
  }
  std::int64_t Int(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(engine_() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool Chance(double p) { return Real(0, 1) < p; }

 private:
  std::mt19937_64 engine_;
};

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool SameBits(TRealPoint a, TRealPoint b) { return SameBits(a.X, b.X) && SameBits(a.Y, b.Y); }

struct Pose {
  std::vector<TRealPoint> Points;
  std::vector<double> Angles, Bends;
};

// What the last event did, kept for the failure message.
struct Event {
  enum Kind { kPress, kRelease, kIdleMove, kRootMove, kTurn, kBend } kind = kPress;
  std::size_t figure = 0;
  int segment = -1;
  double x = 0, y = 0;  // pointer
  bool caps = false, shift = false, was_bent = false;
};

std::string Describe(const Event& e) {
  static const char* const kNames[] = {"press",     "release", "move with nothing held",
                                       "root move", "turn",    "bend"};
  std::ostringstream out;
  out.precision(17);
  out << kNames[e.kind] << " on figure " << e.figure;
  if (e.segment >= 0) out << " segment " << e.segment;
  out << " pointer (" << e.x << ", " << e.y << ")" << (e.caps ? " CapsLock" : "")
      << (e.shift ? " Shift" : "") << (e.was_bent ? " WasBent" : "");
  return out.str();
}

// The segments hanging below each segment's end vertex, found from the child lists.
std::vector<std::vector<bool>> Subtrees(const TFigureType& type) {
  std::vector<std::vector<bool>> below(type.SegmentCount,
                                       std::vector<bool>(type.SegmentCount, false));
  // Children have higher indices than their parent, so walking down from the last segment finds
  // every child's own subtree complete.
  for (std::size_t i = type.SegmentCount; i-- > 0;) {
    const TVertexStruct& end = type.Vertices[type.Segments[i].EndVertex];
    for (std::size_t c = 0; c < end.ChildCount; ++c) {
      const std::size_t child = end.Children[c];
      below[i][child] = true;
      for (std::size_t k = 0; k < type.SegmentCount; ++k) {
        if (below[child][k]) below[i][k] = true;
      }
    }
  }
  return below;
}

// Plays the part of the main window: the grip state machine of press, move and release.
class Soak {
 public:
  Soak(std::vector<TFigure>& figures, std::uint64_t seed) : figures_(figures), random_(seed) {
    for (const TFigure& f : figures_) subtrees_.push_back(Subtrees(FigureTypes[f.TypeIndex]));
    before_.resize(figures_.size());
  }

  // Runs `events` events and returns the first broken invariant, or an empty string.
  std::string Run(std::uint64_t events) {
    Remember();
    Event start;
    start.kind = Event::kIdleMove;
    start.figure = figures_.size();
    if (std::string broken = Check(start, true); !broken.empty()) return "start pose: " + broken;
    for (std::uint64_t i = 0; i < events; ++i) {
      Remember();
      const Event e = Step();
      std::string broken = Check(e, false);
      if (!broken.empty()) {
        std::ostringstream out;
        out << "event " << i << " (" << Describe(e) << "): " << broken;
        return out.str();
      }
    }
    return {};
  }

 private:
  void Remember() {
    for (std::size_t f = 0; f < figures_.size(); ++f) {
      before_[f].Points = figures_[f].Points;
      before_[f].Angles = figures_[f].Angles;
      before_[f].Bends = figures_[f].Bends;
    }
  }

  Event Step() {
    // The keys change now and then, also in the middle of a drag.
    if (random_.Chance(0.05)) caps_ = !caps_;
    if (random_.Chance(0.05)) shift_ = !shift_;
    if (random_.Chance(0.01)) SetKeyToggled(VK_CAPITAL, random_.Chance(0.5));
    SetKeyDown(VK_CAPITAL, caps_);
    SetKeyDown(VK_SHIFT, shift_);

    Event e;
    e.caps = caps_;
    e.shift = shift_;
    const double roll = random_.Real(0, 1);
    if (roll < 0.08) {
      Press(PressPoint(), e);
    } else if (roll < 0.11) {
      e.kind = Event::kRelease;
      grip_ = GripNone;
    } else {
      Move(e);
    }
    return e;
  }

  // Mostly on or next to a handle, so that drags happen; sometimes anywhere.
  TPoint PressPoint() {
    if (random_.Chance(0.1)) return Far();
    const TFigure& f = figures_[static_cast<std::size_t>(random_.Int(0, figures_.size() - 1))];
    const TRealPoint v = f.Points[static_cast<std::size_t>(random_.Int(0, f.Points.size() - 1))];
    return Point(static_cast<std::int32_t>(std::lrint(v.X) + random_.Int(-5, 5)),
                 static_cast<std::int32_t>(std::lrint(v.Y) + random_.Int(-5, 5)));
  }

  TPoint Far() {
    return Point(static_cast<std::int32_t>(random_.Int(-100000, 100000)),
                 static_cast<std::int32_t>(random_.Int(-100000, 100000)));
  }

  void Press(TPoint p, Event& e) {
    e.kind = Event::kPress;
    e.x = p.X;
    e.y = p.Y;
    for (std::size_t f = 0; f < figures_.size(); ++f) {
      grip_ = figures_[f].HandleAt(p);
      if (grip_ == GripRoot) {
        last_x_ = p.X;
        last_y_ = p.Y;
      }
      if (grip_ != GripNone) {
        grip_figure_ = f;
        if (grip_ >= 0) grip_was_bent_ = figures_[f].Bends[static_cast<std::size_t>(grip_)] != 0;
        return;
      }
    }
  }

  void Move(Event& e) {
    e.figure = grip_figure_;
    if (grip_ == GripNone) {
      e.kind = Event::kIdleMove;
      return;
    }
    TFigure& f = figures_[grip_figure_];
    if (grip_ == GripRoot) {
      const TPoint p = random_.Chance(0.1)
                           ? Far()
                           : Point(static_cast<std::int32_t>(last_x_ + random_.Int(-40, 40)),
                                   static_cast<std::int32_t>(last_y_ + random_.Int(-40, 40)));
      e.kind = Event::kRootMove;
      e.x = p.X;
      e.y = p.Y;
      f.MoveBy(TRealPoint{static_cast<double>(std::int64_t{p.X} - last_x_),
                          static_cast<double>(std::int64_t{p.Y} - last_y_)});
      last_x_ = p.X;
      last_y_ = p.Y;
      return;
    }
    const auto segment = static_cast<std::uint8_t>(grip_);
    const TRealPoint M = DragPointer(f, segment);
    e.kind = caps_ && FigureTypes[f.TypeIndex].Segments[segment].Kind == skStroke ? Event::kBend
                                                                                  : Event::kTurn;
    e.segment = segment;
    e.x = M.X;
    e.y = M.Y;
    e.was_bent = grip_was_bent_;
    f.DragHandle(segment, M, grip_was_bent_);
  }

  // A pointer where the drag geometry has its edges: on the start vertex, on or within 0.001 px
  // of the segment's line in front of and behind it, square to it, or far outside the surface.
  // Half of them pass through whole pixels as mouse events do, half keep the fraction.
  TRealPoint DragPointer(const TFigure& f, std::uint8_t segment) {
    const TRealPoint P = f.Points[FigureTypes[f.TypeIndex].Segments[segment].StartVertex];
    const Ext a = f.Angles[segment];
    const Ext dx = std::cos(a), dy = std::sin(a);
    Ext along = 0, across = 0;
    switch (random_.Int(0, 5)) {
      case 0:  // on the start vertex
        break;
      case 1:  // on or beside the line, in front
      case 2:  // behind
        along = random_.Real(0.25, 300) * (random_.Chance(0.5) ? 1 : -1);
        switch (random_.Int(0, 3)) {
          case 0:
            across = 0;
            break;
          case 1:
            across = random_.Real(-0.001, 0.001);
            break;
          case 2:
            across = random_.Chance(0.5) ? 0.001 : -0.001;
            break;
          default:
            across = random_.Real(-0.0011, 0.0011);
            break;
        }
        break;
      case 3:  // square to it
        across = random_.Real(0.25, 300) * (random_.Chance(0.5) ? 1 : -1);
        break;
      case 4: {
        const TPoint far = Far();
        return RealPoint(static_cast<float>(far.X), static_cast<float>(far.Y));
      }
      default:  // anywhere near
        along = random_.Real(-150, 150);
        across = random_.Real(-150, 150);
        break;
    }
    const Ext x = P.X + along * dx - across * dy;
    const Ext y = P.Y + along * dy + across * dx;
    if (random_.Chance(0.5)) {
      return RealPoint(static_cast<float>(std::lrint(x)), static_cast<float>(std::lrint(y)));
    }
    return RealPoint(static_cast<float>(x), static_cast<float>(y));
  }

  // `all`: check every end vertex, also those whose inputs did not change since the last check.
  std::string Check(const Event& e, bool all) const {
    for (std::size_t fi = 0; fi < figures_.size(); ++fi) {
      std::string broken = CheckFigure(fi, e, all);
      if (!broken.empty()) return "figure " + std::to_string(fi) + ": " + broken;
    }
    return {};
  }

  std::string CheckFigure(std::size_t fi, const Event& e, bool all) const {
    const TFigure& f = figures_[fi];
    const TFigureType& type = FigureTypes[f.TypeIndex];
    const Pose& old = before_[fi];
    std::ostringstream out;
    out.precision(17);

    for (std::size_t v = 0; v < f.Points.size(); ++v) {
      if (!std::isfinite(f.Points[v].X) || !std::isfinite(f.Points[v].Y)) {
        out << "vertex " << v << " is not finite";
        return out.str();
      }
    }
    for (std::size_t i = 0; i < type.SegmentCount; ++i) {
      if (!std::isfinite(f.Angles[i]) || !std::isfinite(f.Bends[i])) {
        out << "angle or bend of segment " << i << " is not finite";
        return out.str();
      }
      // A bend only ever comes from dragging.
      if (!(std::fabs(f.Bends[i]) < 2 * pi)) {
        out << "bend of segment " << i << " is " << f.Bends[i] << ", not inside (-2 pi, 2 pi)";
        return out.str();
      }
      // The check is a pure function of these four values; where none changed it passed before.
      const TSegmentStruct& seg = type.Segments[i];
      if (!all && SameBits(f.Points[seg.StartVertex], old.Points[seg.StartVertex]) &&
          SameBits(f.Points[seg.EndVertex], old.Points[seg.EndVertex]) &&
          SameBits(f.Angles[i], old.Angles[i]) && SameBits(f.Bends[i], old.Bends[i])) {
        continue;
      }
      std::string end = CheckEnd(f, i);
      if (!end.empty()) return end;
    }

    const bool moved = fi == e.figure;
    if (moved && e.kind == Event::kTurn) {
      const double angle = f.Angles[static_cast<std::size_t>(e.segment)];
      if (!(std::fabs(angle) <= pi)) {
        out << "turned segment " << e.segment << " has angle " << angle << ", outside [-pi, pi]";
        return out.str();
      }
    }
    if (moved && e.kind == Event::kRootMove) return CheckTranslated(f, old);

    // Every other event leaves a figure bit for bit as it was, except that a drag may change the
    // dragged segment's angle and bend, and the angles and end vertices of it and of the segments
    // below it. The dragged segment's start vertex is outside that set.
    const bool dragged = moved && (e.kind == Event::kTurn || e.kind == Event::kBend);
    const auto seg = static_cast<std::size_t>(e.segment);
    for (std::size_t i = 0; i < type.SegmentCount; ++i) {
      const bool self = dragged && i == seg;
      const bool below = dragged && subtrees_[fi][seg][i];
      if (!self && !below && !SameBits(f.Angles[i], old.Angles[i])) {
        out << "angle of segment " << i << " changed from " << old.Angles[i] << " to "
            << f.Angles[i];
        return out.str();
      }
      if (!self && !SameBits(f.Bends[i], old.Bends[i])) {
        out << "bend of segment " << i << " changed from " << old.Bends[i] << " to " << f.Bends[i];
        return out.str();
      }
      const std::size_t v = type.Segments[i].EndVertex;
      if (!self && !below && !SameBits(f.Points[v], old.Points[v])) {
        out << "vertex " << v << " moved from (" << old.Points[v].X << ", " << old.Points[v].Y
            << ") to (" << f.Points[v].X << ", " << f.Points[v].Y << ")";
        return out.str();
      }
    }
    if (!SameBits(f.Points[0], old.Points[0])) return "the root moved";
    return {};
  }

  // A drag places an end vertex with the arc length Length * Scale, the forward pass with that
  // length rounded to single precision; either is a correct placement, nothing else is.
  static std::string CheckEnd(const TFigure& f, std::size_t i) {
    const TSegmentStruct& seg = FigureTypes[f.TypeIndex].Segments[i];
    const TRealPoint S = f.Points[seg.StartVertex];
    const TRealPoint E = f.Points[seg.EndVertex];
    const double lengths[] = {static_cast<double>(seg.Length) * f.Scale,
                              static_cast<float>(Ext{seg.Length} * f.Scale)};
    double worst = 0;
    for (const double L : lengths) {
      const TRealPoint want = SegmentEnd(S, f.Angles[i], f.Bends[i], L);
      const double size = std::max({1.0, std::fabs(S.X), std::fabs(S.Y), L});
      const double off = std::max(std::fabs(E.X - want.X), std::fabs(E.Y - want.Y)) / size;
      if (off <= 1e-9) return {};
      worst = off;
    }
    std::ostringstream out;
    out.precision(17);
    out << "end vertex " << seg.EndVertex << " of segment " << i << " at (" << E.X << ", " << E.Y
        << ") is " << worst << " (relative) away from SegmentEnd of its start";
    return out.str();
  }

  // A root drag moves every vertex by the pointer's whole-pixel movement and nothing else.
  std::string CheckTranslated(const TFigure& f, const Pose& old) const {
    const double dx = f.Points[0].X - old.Points[0].X;
    const double dy = f.Points[0].Y - old.Points[0].Y;
    if (dx != std::nearbyint(dx) || dy != std::nearbyint(dy)) return "the root moved by a fraction";
    for (std::size_t i = 0; i < f.Angles.size(); ++i) {
      if (!SameBits(f.Angles[i], old.Angles[i]) || !SameBits(f.Bends[i], old.Bends[i])) {
        return "a root move changed segment " + std::to_string(i);
      }
    }
    constexpr double eps = std::numeric_limits<double>::epsilon();
    for (std::size_t v = 0; v < f.Points.size(); ++v) {
      const double wx = old.Points[v].X + dx, wy = old.Points[v].Y + dy;
      if (std::fabs(f.Points[v].X - wx) > eps * std::fabs(wx) ||
          std::fabs(f.Points[v].Y - wy) > eps * std::fabs(wy)) {
        return "vertex " + std::to_string(v) + " did not move with the root";
      }
    }
    return {};
  }

  std::vector<TFigure>& figures_;
  Random random_;
  std::vector<std::vector<std::vector<bool>>> subtrees_;
  std::vector<Pose> before_;
  std::int16_t grip_ = GripNone;
  std::size_t grip_figure_ = 0;
  std::int64_t last_x_ = 0, last_y_ = 0;
  bool grip_was_bent_ = false;
  bool caps_ = false, shift_ = false;
};

// The largest type an index byte allows: a chain of 255 segments, each hanging from the end of the
// one before, of mixed lengths and initial directions so that it coils, at a scale whose products
// with the lengths are not all single-precision values.
std::vector<TFigure> LongChainScene() {
  FigureTypes.assign(1, TFigureType{});
  TFigureType& chain = FigureTypes[0];
  for (int k = 0; k < 255; ++k) {
    chain.AddSegment(static_cast<std::uint8_t>(k), skStroke, 2.5f + static_cast<float>(k % 7), 6,
                     0.07 * k, 0);
  }
  std::vector<TFigure> figures(1);
  figures[0].SetType(0);
  figures[0].MoveBy(RealPoint(170, 170));
  figures[0].SetScale(1.1f);
  return figures;
}

struct Scene {
  const char* name;
  std::vector<TFigure> (*make)();
  std::uint64_t seed;
};

void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

const Scene kScenes[] = {
    {"BuiltinFigures", StartupFigures, 0x5eed0001},
    {"Chain255", LongChainScene, 0x5eed0255},
};

class SoakTest : public ::testing::TestWithParam<Scene> {
 protected:
  void SetUp() override { SetMainForm(&form_); }
  void TearDown() override {
    ReleaseAllKeys();
    SetKeyToggled(VK_CAPITAL, false);
    SetMainForm(nullptr);
    FigureTypes.clear();
  }
  TCustomForm form_;
};

TEST_P(SoakTest, EveryEventKeepsThePoseSound) {
  const std::uint64_t seed = EnvNumber("STICKPOSE_SOAK_SEED", GetParam().seed);
  const std::uint64_t events = EnvNumber("STICKPOSE_SOAK_EVENTS", 100000);
  std::vector<TFigure> figures = GetParam().make();
  Soak soak(figures, seed);
  const std::string broken = soak.Run(events);
  EXPECT_TRUE(broken.empty()) << "seed 0x" << std::hex << seed << std::dec << ", " << broken
                              << "\nreplay: STICKPOSE_SOAK_SEED=0x" << std::hex << seed;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SoakTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
