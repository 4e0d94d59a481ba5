// What a move costs with two pinned limbs against the same move without pins, through the window
// started headless on the raster canvas: the manikin's root swung about with both feet pinned (the
// legs put back on the floor every move), and its torso turned with both hands pinned. Each move
// is the window's whole answer to a mouse event: the drag, the pins, the redraw, the caption and
// the repaint of what changed; and once more without the repaint, the part the pins add to.
//
//   stickpose_bench --benchmark_filter='^pins/'
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "Pins.h"
#include "ScenePicture.h"
#include "QtCanvas.h"

namespace {

constexpr std::uint8_t Torso = 0;
constexpr std::uint8_t LeftForearm = 5, RightForearm = 6, LeftShin = 9, RightShin = 10;

// Whole-pixel pointer positions on a circle of `radius` about `centre`.
std::array<TRealPoint, 64> Circle(TRealPoint centre, double radius) {
  constexpr double pi = 3.14159265358979323846;
  std::array<TRealPoint, 64> path;
  for (std::size_t k = 0; k < path.size(); ++k) {
    const double a = 2 * pi * static_cast<double>(k) / 64.0;
    path[k] = RealPoint(static_cast<float>(std::lrint(centre.X + radius * std::cos(a))),
                        static_cast<float>(std::lrint(centre.Y + radius * std::sin(a))));
  }
  return path;
}

// Pins the ends of `a` and `b` when `pinned`, presses the handle (the root for -1) and moves
// round the path, each move through the window: the drag, the pins, the full redraw, the caption.
void WindowMove(benchmark::State& state, int grip, std::uint8_t a, std::uint8_t b, bool pinned,
                bool painted) {
  TBitmapCanvas* canvas = nullptr;
  THeadlessProgram program([&](int width, int height) {
    auto made = std::make_unique<TBitmapCanvas>(width, height);
    canvas = made.get();
    return std::unique_ptr<TCanvas>(std::move(made));
  });
  TSceneFigure& f = program.Form().Figures[0];
  // The arms hang straight down first, so that the hands stay within reach as the torso turns.
  f.Angles[LeftForearm] = f.Angles[RightForearm] = 3.14159265358979323846 / 2;
  f.PlaceAt(f.Points[0]);
  if (pinned) {
    TogglePin(f, a);
    TogglePin(f, b);
  }
  const TRealPoint at =
      grip < 0
          ? f.Points[0]
          : f.Points[FigureTypes[f.TypeIndex].Segments[static_cast<std::size_t>(grip)].EndVertex];
  // The root swings 20 pixels about where it is; the torso's end a quarter turn and back.
  const auto path = grip < 0 ? Circle(at, 20)
                             : Circle(RealPoint(static_cast<float>(f.Points[0].X),
                                                static_cast<float>(f.Points[0].Y - 60)),
                                      12);
  TNullImagePeer& image = program.Image();
  image.Press(static_cast<int>(std::lrint(at.X)), static_cast<int>(std::lrint(at.Y)));
  if (program.Form().Grip != (grip < 0 ? GripRoot : static_cast<std::int8_t>(grip))) {
    state.SkipWithError("the press did not take the handle");
    return;
  }
  std::size_t k = 0;
  for (auto _ : state) {
    image.Move(static_cast<int>(path[k].X), static_cast<int>(path[k].Y));
    if (painted) {
      canvas->TakeDamage();
      benchmark::DoNotOptimize(canvas->Finish());
    }
    k = (k + 1) % path.size();
  }
  image.Release(0, 0);
}

}  // namespace

BENCHMARK_CAPTURE(WindowMove, root_none, -1, LeftShin, RightShin, false, true)
    ->Name("pins/window/root/none");
BENCHMARK_CAPTURE(WindowMove, root_feet, -1, LeftShin, RightShin, true, true)
    ->Name("pins/window/root/two_feet");
BENCHMARK_CAPTURE(WindowMove, torso_none, Torso, LeftForearm, RightForearm, false, true)
    ->Name("pins/window/torso/none");
BENCHMARK_CAPTURE(WindowMove, torso_hands, Torso, LeftForearm, RightForearm, true, true)
    ->Name("pins/window/torso/two_hands");
BENCHMARK_CAPTURE(WindowMove, root_none_unpainted, -1, LeftShin, RightShin, false, false)
    ->Name("pins/unpainted/root/none");
BENCHMARK_CAPTURE(WindowMove, root_feet_unpainted, -1, LeftShin, RightShin, true, false)
    ->Name("pins/unpainted/root/two_feet");
BENCHMARK_CAPTURE(WindowMove, torso_none_unpainted, Torso, LeftForearm, RightForearm, false, false)
    ->Name("pins/unpainted/torso/none");
BENCHMARK_CAPTURE(WindowMove, torso_hands_unpainted, Torso, LeftForearm, RightForearm, true, false)
    ->Name("pins/unpainted/torso/two_hands");
