// The partial repaint of the raster canvas is the full one, bit for bit: the real window, started
// headless on the raster canvas, is dragged at random (turns, bends with Caps Lock held, moves of
// the root, pointers far off the surface) and after every move the image it shows is compared with
// the same scene drawn whole on a fresh canvas, at device pixel ratios 1, 1.5, 2 and 3, with and
// without antialiasing, on the start-up scene, on a chain of 255 links and on a crowd of figures
// of all sizes over one another, and on a crowd of a hundred at ratio 1; and with the frames
// painted on the canvas's own thread, as the window has them.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "Keyboard.h"
#include "LongChainScene.h"
#include "Pins.h"
#include "ScenePicture.h"
#include "QtCanvas.h"
#include "Repaint.h"
#include "Scene.h"

namespace {

// The soak's long chain, over the manikin in place of the window's chain.
void LongChain(TForm1& form) {
  LongChainScene(form);
  form.Redraw();
}

void StartUp(TForm1&) {}

// The start-up scene with both hands and feet and two of the chain's links pinned: every drag
// moves pinned limbs and their rings with it.
void Pinned(TForm1& form) {
  for (const std::uint8_t s : {5, 6, 9, 10}) TogglePin(form.Figures[0], s);
  for (const std::uint8_t s : {2, 4}) TogglePin(form.Figures[1], s);
  form.Redraw();
}

// `n` figures over one another besides the start-up two, manikins and chains by turns, at scales
// from a quarter to 8 (a figure larger than the surface among them), some of their segments bent.
void Crowd(TForm1& form, std::size_t n) {
  static constexpr float kScales[] = {0.25f, 0.7f, 1.4f, 2.3f, 1.0f, 8.0f, 0.5f, 1.9f};
  for (std::size_t k = 0; k < n; ++k) {
    const auto x = static_cast<std::int32_t>(20 + k * 47 % 300);
    const auto y = static_cast<std::int32_t>(30 + k * 71 % 290);
    TSceneFigure f = NewFigure(k % 2 == 0 ? 0 : 1, kScales[k % std::size(kScales)], Point(x, y));
    for (std::size_t i = k % 3; i < f.Bends.size(); i += 3) {
      f.Bends[i] = (k % 2 == 0 ? 0.6 : -1.1) * static_cast<double>(1 + i % 2);
    }
    f.PlaceAt(f.Points[0]);
    form.Figures.push_back(std::move(f));
  }
  form.Redraw();
}
void Crowd16(TForm1& form) { Crowd(form, 14); }
void Crowd100(TForm1& form) { Crowd(form, 98); }

struct Scene {
  const char* name;
  void (*make)(TForm1& form);
};
const Scene kScenes[] = {
    {"StartUp", StartUp}, {"Pinned", Pinned}, {"Chain255", LongChain}, {"Crowd16", Crowd16}};

// Scene, device pixel ratio, antialiasing, and whether the canvas paints on its own thread.
using Param = std::tuple<Scene, double, bool, bool>;

// Where two images of one size first differ, or an empty string.
std::string FirstDifference(const QImage& got, const QImage& want) {
  if (got.size() != want.size()) return "the sizes differ";
  for (int y = 0; y < want.height(); ++y) {
    const auto* g = reinterpret_cast<const QRgb*>(got.constScanLine(y));
    const auto* w = reinterpret_cast<const QRgb*>(want.constScanLine(y));
    for (int x = 0; x < want.width(); ++x) {
      if (g[x] != w[x]) {
        std::ostringstream out;
        out << "device pixel (" << x << ", " << y << ") is " << std::hex << g[x] << ", not "
            << w[x];
        return out.str();
      }
    }
  }
  return {};
}

class PartialRepaint : public testing::TestWithParam<Param> {
 protected:
  void TearDown() override {
    SetKeyDown(VK_CAPITAL, false);
    FigureTypes.clear();
  }
};

TEST_P(PartialRepaint, EveryMoveShowsTheSceneDrawnWhole) {
  const auto& [scene, ratio, antialiased, threaded] = GetParam();
  TBitmapCanvas* canvas = nullptr;
  THeadlessProgram program([&](int width, int height) {
    auto made = std::make_unique<TBitmapCanvas>(width, height, ratio);
    made->SetAntialiasing(antialiased);
    canvas = made.get();
    return made;
  });
  TForm1& form = program.Form();
  scene.make(form);
  TNullImagePeer& image = program.Image();
  const TRect whole = Rect(0, 0, 340, 340);
  canvas->TakeDamage();

  for (const std::uint64_t seed : {0x9a11a1u, 0x9a11a2u}) {
    std::mt19937_64 random(seed);
    auto pick = [&](std::int64_t lo, std::int64_t hi) {
      return lo + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(hi - lo + 1));
    };
    int partial = 0;
    for (int event = 0; event < 400; ++event) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << std::hex << seed << std::dec << ", event " << event);
      // Now and then a new handle: a vertex of either figure, the root among them.
      if (form.Grip == GripNone || pick(0, 19) == 0) {
        if (image.ButtonHeld()) image.Release(0, 0);
        SetKeyDown(VK_CAPITAL, pick(0, 2) == 0);
        const TFigure& f =
            form.Figures[static_cast<std::size_t>(pick(0, std::ssize(form.Figures) - 1))];
        const TRealPoint v =
            f.Points[static_cast<std::size_t>(pick(0, 3) == 0 ? 0 : pick(0, f.Points.size() - 1))];
        image.Press(static_cast<int>(std::lrint(v.X)), static_cast<int>(std::lrint(v.Y)));
        canvas->TakeDamage();
        continue;
      }
      // Mostly small steps, as a hand makes; sometimes a jump, or far off the surface.
      const std::int64_t roll = pick(0, 39);
      int x = 0, y = 0;
      if (roll == 0) {
        x = static_cast<int>(pick(-100000, 100000));
        y = static_cast<int>(pick(-100000, 100000));
      } else {
        const int reach = roll < 4 ? 170 : 6;
        const int cx = form.Grip == GripRoot ? form.LastX : static_cast<int>(pick(0, 339));
        const int cy = form.Grip == GripRoot ? form.LastY : static_cast<int>(pick(0, 339));
        x = cx + static_cast<int>(pick(-reach, reach));
        y = cy + static_cast<int>(pick(-reach, reach));
      }
      image.Move(x, y);
      const TDamage damage = threaded ? canvas->TakeDamageWhilePainting() : canvas->TakeDamage();
      partial += damage.Bounds() != whole;

      TBitmapCanvas fresh(340, 340, ratio);
      fresh.SetAntialiasing(antialiased);
      form.DrawScene(fresh);
      const std::string differs = FirstDifference(canvas->Finish(), fresh.Finish());
      ASSERT_TRUE(differs.empty())
          << "move to (" << x << ", " << y << ") with grip " << static_cast<int>(form.Grip)
          << " of figure " << static_cast<int>(form.GripFigure) << ": " << differs;
    }
    // Most moves repainted a part, so the comparisons were of the partial repaint.
    EXPECT_GT(partial, 100);
  }
}

std::string Name(const testing::TestParamInfo<Param>& info) {
  const auto& [scene, ratio, antialiased, threaded] = info.param;
  std::string r = std::to_string(static_cast<int>(ratio * 10));
  return std::string(scene.name) + "Ratio" + r + (antialiased ? "Antialiased" : "Aliased") +
         (threaded ? "OnItsThread" : "");
}

INSTANTIATE_TEST_SUITE_P(, PartialRepaint,
                         testing::Combine(testing::ValuesIn(kScenes),
                                          testing::Values(1.0, 1.5, 2.0, 3.0), testing::Bool(),
                                          testing::Values(false)),
                         Name);
// The frames painted on the canvas's own thread, as the window paints them.
INSTANTIATE_TEST_SUITE_P(Threaded, PartialRepaint,
                         testing::Combine(testing::ValuesIn(kScenes), testing::Values(1.0, 2.0),
                                          testing::Values(true), testing::Values(true)),
                         Name);
// Every frame of a hundred figures is drawn whole for the comparison: at one ratio only, painted
// as the window paints it.
INSTANTIATE_TEST_SUITE_P(Hundred, PartialRepaint,
                         testing::Combine(testing::Values(Scene{"Crowd100", Crowd100}),
                                          testing::Values(1.0), testing::Values(true),
                                          testing::Values(true)),
                         Name);

// Anything that changes how every pixel is painted repaints the whole surface, correctly.
TEST(PartialRepaintSettings, ARatioOrAntialiasingChangeRepaintsWhole) {
  TBitmapCanvas* canvas = nullptr;
  THeadlessProgram program([&](int width, int height) {
    auto made = std::make_unique<TBitmapCanvas>(width, height);
    canvas = made.get();
    return made;
  });
  TForm1& form = program.Form();
  const TRect whole = Rect(0, 0, 340, 340);
  canvas->TakeDamage();
  // A frame that changes nothing repaints nothing, although the pen it starts with is the one
  // the last frame ended on.
  form.Redraw();
  EXPECT_TRUE(canvas->TakeDamage().IsEmpty());
  struct Step {
    const char* name;
    void (*change)(TBitmapCanvas& c);
  };
  const Step steps[] = {
      {"antialiasing off", [](TBitmapCanvas& c) { c.SetAntialiasing(false); }},
      {"ratio 2", [](TBitmapCanvas& c) { c.SetDevicePixelRatio(2); }},
      {"antialiasing on", [](TBitmapCanvas& c) { c.SetAntialiasing(true); }},
      {"ratio 1.5", [](TBitmapCanvas& c) { c.SetDevicePixelRatio(1.5); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(*canvas);
    form.Redraw();
    EXPECT_EQ(canvas->TakeDamage().Bounds(), whole);
    TBitmapCanvas fresh(340, 340, canvas->DevicePixelRatio());
    fresh.SetAntialiasing(canvas->Antialiasing());
    form.DrawScene(fresh);
    EXPECT_EQ(FirstDifference(canvas->Finish(), fresh.Finish()), "");
  }
}

// A kept frame paints every call in its place, also one far beyond the surface: an arc whose
// radius does not fit an int still draws the line to its first point across the picture.
TEST(PartialRepaintSettings, AKeptFrameKeepsAnArcOfAnyRadius) {
  const auto draw = [](TBitmapCanvas& c, bool kept) {
    if (kept) {
      c.BeginFrame();
      c.FillRect(Rect(0, 0, 340, 340));
    } else {
      // Two fills, neither of the whole surface: painted as they come.
      c.FillRect(Rect(0, 0, 340, 170));
      c.FillRect(Rect(0, 170, 340, 340));
    }
    c.Pen = TPen{clBlack, 3};
    c.MoveTo(10, 50);
    AngleArc(c.Handle(), 50, 50, 3000000000u, 0, 1);
  };
  TBitmapCanvas kept(340, 340), drawn(340, 340);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    draw(kept, true);
    draw(drawn, false);
    EXPECT_EQ(FirstDifference(kept.Finish(), drawn.Finish()), "");
    EXPECT_EQ(kept.Finish().pixel(30, 50), qRgb(0, 0, 0)) << "the line to the arc";
  }
}

// A frame of more calls than the record holds is painted as drawn, on white like any frame, and
// the frames around it are painted right too.
TEST(PartialRepaintSettings, AFrameLargerThanTheRecordPaintsAsDrawn) {
  // A grid of crossing strokes in a few pens; `calls` of them, or with a shift of `dx` pixels.
  const auto draw = [](TCanvas& c, std::size_t calls, int dx) {
    c.FillRect(Rect(0, 0, 340, 340));
    for (std::size_t i = 0; i < calls; ++i) {
      const int k = static_cast<int>(i);
      c.Pen = TPen{k % 3 == 0 ? clRed : clBlack, 1 + k % 4};
      c.MoveTo(dx + k * 7 % 330, k * 13 % 320);
      c.LineTo(dx + (k * 11 + 40) % 330, (k * 17 + 60) % 330);
    }
  };
  const std::size_t big = TFrameRecord::kCapacity + 200;
  struct Frame {
    const char* name;
    std::size_t calls;
    int dx;
  };
  const Frame frames[] = {{"a small frame", 40, 0},
                          {"one too large", big, 3},
                          {"a small one after it", 40, 0},
                          {"the same again", 40, 0},
                          {"too large again", big, 0}};
  TBitmapCanvas kept(340, 340);
  for (const Frame& frame : frames) {
    SCOPED_TRACE(frame.name);
    kept.BeginFrame();
    draw(kept, frame.calls, frame.dx);
    TBitmapCanvas drawn(340, 340);
    draw(drawn, frame.calls, frame.dx);
    // Painting the kept calls leaves the public pen to whoever set it.
    kept.Pen = TPen{0x123456, 7};
    EXPECT_EQ(FirstDifference(kept.Finish(), drawn.Finish()), "");
    EXPECT_EQ(kept.Pen, (TPen{0x123456, 7}));
  }
}

}  // namespace

namespace {

// The onion skin kept as the canvas's backdrop gives the pixels of the ghosts drawn into every
// frame: moves of the manikin's torso over its ghosts, compared after each with the scene drawn
// whole on a fresh canvas, which keeps no backdrop; at ratios 1 and 2, with the frames painted on
// the canvas's thread too.
TEST(PartialRepaintSettings, TheOnionSkinAsABackdropIsTheGhostsDrawnIntoTheFrame) {
  for (const double ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    TBitmapCanvas* canvas = nullptr;
    THeadlessProgram program([&](int width, int height) {
      auto made = std::make_unique<TBitmapCanvas>(width, height, ratio);
      // The surface's, made first; the strip's comes later.
      if (canvas == nullptr) canvas = made.get();
      return made;
    });
    TForm1& form = program.Form();
    program.Window().KeyPress('D', ssCtrl | ssShift);
    program.Window().KeyPress('D', ssCtrl | ssShift);
    TScene& before = form.Animation.Frame(0);
    before[0].TurnSubtree(5, 0.5);
    MoveFigure(before[1], {0, -30});
    program.Window().KeyPress(VK_LEFT);
    program.Window().KeyPress('O');
    ASSERT_EQ(form.Animation.Count(), 3u);
    ASSERT_TRUE(form.OnionSkin);
    ASSERT_TRUE(canvas->HasBackdrop());
    TNullImagePeer& image = program.Image();
    const TRealPoint end = form.Figures[0].Points[FigureTypes[0].Segments[0].EndVertex];
    image.Press(static_cast<int>(end.X), static_cast<int>(end.Y));
    ASSERT_TRUE(form.Held());
    for (int k = 0; k < 24; ++k) {
      image.Move(static_cast<int>(end.X) + (k % 12) * 6 - 30, static_cast<int>(end.Y) + k % 5);
      if (k % 2 == 0) {
        canvas->TakeDamageWhilePainting();
      } else {
        canvas->TakeDamage();
      }
      TBitmapCanvas fresh(340, 340, ratio);
      form.DrawScene(fresh);
      ASSERT_EQ(FirstDifference(canvas->Finish(), fresh.Finish()), "") << "move " << k;
    }
    image.Release(0, 0);
    // Off again: no backdrop, white behind the frame.
    program.Window().KeyPress('O');
    EXPECT_FALSE(canvas->HasBackdrop());
    TBitmapCanvas fresh(340, 340, ratio);
    form.DrawScene(fresh);
    EXPECT_EQ(FirstDifference(canvas->Finish(), fresh.Finish()), "");
  }
}

}  // namespace
