// A move as the window pays for it: DragHandle and the full redraw into the raster canvas, with
// the cost of clearing the bitmap as the yardstick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "QtCanvas.h"
#include "Scene.h"

namespace {

void Memset(benchmark::State& state) {
  TBitmapCanvas canvas(bench::SurfaceSize, bench::SurfaceSize);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(canvas.Finish().sizeInBytes()));
  for (auto _ : state) {
    std::memset(bytes.data(), 0xFF, bytes.size());
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
}

void FillRect(benchmark::State& state) {
  TBitmapCanvas canvas(bench::SurfaceSize, bench::SurfaceSize);
  for (auto _ : state) {
    canvas.FillRect(Rect(0, 0, bench::SurfaceSize, bench::SurfaceSize));
    benchmark::ClobberMemory();
  }
}

// One drag step of `segment` of `figures[0]` along its pointer swing, then the full redraw.
void MoveAndRedraw(benchmark::State& state, std::vector<TFigure>& figures, std::uint8_t segment,
                   bool antialiasing) {
  bench::CaptionSink caption;
  TBitmapCanvas canvas(bench::SurfaceSize, bench::SurfaceSize);
  canvas.SetAntialiasing(antialiasing);
  const auto path = bench::PointerSwing(figures[0], segment);
  std::size_t k = 0;
  for (auto _ : state) {
    figures[0].DragHandle(segment, path[k], false);
    DrawScene(canvas, figures);
    k = (k + 1) % path.size();
    benchmark::ClobberMemory();
  }
}

void FullMove(benchmark::State& state, bool antialiasing) {
  std::vector<TFigure> figures = StartupFigures();
  MoveAndRedraw(state, figures, bench::Torso, antialiasing);
}

void SyntheticMove(benchmark::State& state, SyntheticShape shape) {
  bench::BuildTypes();
  const int segments = static_cast<int>(state.range(0));
  std::vector<TFigure> figures{bench::CentredFigure(bench::SyntheticIndex(shape, segments))};
  MoveAndRedraw(state, figures, 0, bench::ShippedAntialiasing());
  state.counters["segments"] = segments;
}

}  // namespace

bool bench::ShippedAntialiasing() { return TBitmapCanvas(1, 1).Antialiasing(); }

BENCHMARK(Memset)->Name("baseline/memset");
BENCHMARK(FillRect)->Name("baseline/fillrect");
BENCHMARK_CAPTURE(FullMove, aa, true)->Name("move/aa");
BENCHMARK_CAPTURE(FullMove, noaa, false)->Name("move/noaa");
BENCHMARK_CAPTURE(SyntheticMove, chain, SyntheticShape::Chain)
    ->Name("scale/chain/redraw")
    ->Arg(16)
    ->Arg(64)
    ->Arg(255);
BENCHMARK_CAPTURE(SyntheticMove, tree, SyntheticShape::Tree)
    ->Name("scale/tree/redraw")
    ->Arg(16)
    ->Arg(64)
    ->Arg(255);
