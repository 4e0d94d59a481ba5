// What a reach move costs against a plain turn of the same segment, along the same pointer path:
// the computation alone (TReach::Apply against DragHandle) and the whole move through the window
// started headless on the raster canvas (with Ctrl in the mouse events against without).
//
//   stickpose_bench --benchmark_filter='^reach/'
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "QtCanvas.h"
#include "Reach.h"

namespace {

// Manikin segments: an upper arm hangs from the torso, which a reach turns with the whole upper
// body on it; a forearm hangs from an upper arm and carries nothing.
constexpr std::uint8_t LeftUpperArm = 3;
constexpr std::uint8_t RightForearm = 6;

// Whole-pixel pointer positions on a circle about the start of the segment above `segment`, at
// three quarters of the two chords' reach, swinging a quarter turn either side of where the held
// end is and back: the same path for the turn and for the reach.
std::array<TRealPoint, 64> ReachPath(const TFigure& f, std::uint8_t segment) {
  const TFigureType& type = FigureTypes[f.TypeIndex];
  const TSegmentStruct& upper = type.Segments[type.Segments[segment].StartVertex - 1];
  const TRealPoint S = f.Points[upper.StartVertex];
  const TRealPoint E = f.Points[type.Segments[segment].EndVertex];
  const double radius = 0.75 * (upper.Length + type.Segments[segment].Length) * f.Scale;
  const double direction = std::atan2(E.Y - S.Y, E.X - S.X);
  constexpr double pi = 3.14159265358979323846;
  std::array<TRealPoint, 64> path;
  for (std::size_t k = 0; k < path.size(); ++k) {
    const double a = direction + pi / 2 * std::sin(2 * pi * static_cast<double>(k) / 64.0);
    path[k] = RealPoint(static_cast<float>(std::lrint(S.X + radius * std::cos(a))),
                        static_cast<float>(std::lrint(S.Y + radius * std::sin(a))));
  }
  return path;
}

void CoreTurn(benchmark::State& state, std::uint8_t segment) {
  THeadlessProgram program;  // its caption takes the readout
  TFigure& f = program.Form().Figures[0];
  const auto path = ReachPath(f, segment);
  std::size_t k = 0;
  for (auto _ : state) {
    f.DragHandle(segment, path[k], false);
    k = (k + 1) % path.size();
    benchmark::ClobberMemory();
  }
}

void CoreReach(benchmark::State& state, std::uint8_t segment) {
  THeadlessProgram program;
  TFigure& f = program.Form().Figures[0];
  const auto path = ReachPath(f, segment);
  auto reach = std::make_unique<TReach>();
  reach->Begin(f, segment);
  std::size_t k = 0;
  for (auto _ : state) {
    reach->Apply(f, path[k]);
    k = (k + 1) % path.size();
    benchmark::ClobberMemory();
  }
}

// Presses the segment's handle and moves along the path, each move through the window: the drag
// or the reach, the full redraw into the raster canvas, the caption, the pointer shape.
void WindowMove(benchmark::State& state, std::uint8_t segment, TShiftState modifiers) {
  THeadlessProgram program([](int width, int height) {
    return std::unique_ptr<TCanvas>(std::make_unique<TBitmapCanvas>(width, height));
  });
  TFigure& f = program.Form().Figures[0];
  const auto path = ReachPath(f, segment);
  const TRealPoint end = f.Points[FigureTypes[f.TypeIndex].Segments[segment].EndVertex];
  TNullImagePeer& image = program.Image();
  image.Press(static_cast<int>(std::lrint(end.X)), static_cast<int>(std::lrint(end.Y)), mbLeft,
              modifiers);
  if (program.Form().Grip != static_cast<std::int8_t>(segment)) {
    state.SkipWithError("the press did not take the segment's handle");
    return;
  }
  std::size_t k = 0;
  for (auto _ : state) {
    image.Move(static_cast<int>(path[k].X), static_cast<int>(path[k].Y), modifiers);
    k = (k + 1) % path.size();
  }
  image.Release(0, 0, mbLeft, modifiers);
}

}  // namespace

BENCHMARK_CAPTURE(CoreTurn, forearm, RightForearm)->Name("reach/core/forearm/turn");
BENCHMARK_CAPTURE(CoreReach, forearm, RightForearm)->Name("reach/core/forearm/reach");
BENCHMARK_CAPTURE(CoreTurn, upper_arm, LeftUpperArm)->Name("reach/core/upper_arm/turn");
BENCHMARK_CAPTURE(CoreReach, upper_arm, LeftUpperArm)->Name("reach/core/upper_arm/reach");
BENCHMARK_CAPTURE(WindowMove, forearm_turn, RightForearm, 0)->Name("reach/window/forearm/turn");
BENCHMARK_CAPTURE(WindowMove, forearm_reach, RightForearm, ssCtrl)
    ->Name("reach/window/forearm/reach");
BENCHMARK_CAPTURE(WindowMove, upper_arm_turn, LeftUpperArm, 0)->Name("reach/window/upper_arm/turn");
BENCHMARK_CAPTURE(WindowMove, upper_arm_reach, LeftUpperArm, ssCtrl)
    ->Name("reach/window/upper_arm/reach");
