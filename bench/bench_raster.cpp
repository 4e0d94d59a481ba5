// A move as the window pays for it: the program's window, started headless on the raster canvas,
// handles a mouse move with a joint held (the drag, the full redraw, the caption and the pointer
// shape), with the cost of clearing the bitmap as the yardstick.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "QtCanvas.h"
#include "BenchScenes.h"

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

// The clear itself, through an antialiased painter that stays open, as the canvas's painter
// does: within a frame the canvas takes a clear of the whole surface for the white it paints the
// frame on, so it cannot time a clear alone.
void FillRect(benchmark::State& state) {
  QImage image(bench::SurfaceSize, bench::SurfaceSize, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QBrush white(Qt::white);
  for (auto _ : state) {
    painter.fillRect(QRect(0, 0, bench::SurfaceSize, bench::SurfaceSize), white);
    benchmark::ClobberMemory();
  }
}

}  // namespace

void bench::MoveAndRedraw(benchmark::State& state, THeadlessProgram& program, std::uint8_t segment,
                          const std::function<void(benchmark::State&)>& afterMove) {
  TFigure& f = program.Form().Figures[0];
  const TRealPoint end = f.Points[FigureTypes[f.TypeIndex].Segments[segment].EndVertex];
  const auto path = bench::PointerSwing(f, segment);
  TNullImagePeer& image = program.Image();
  image.Press(static_cast<int>(std::lrint(end.X)), static_cast<int>(std::lrint(end.Y)));
  // The synthetic chain winds round the same 16-gon, so from 32 segments on a later segment's
  // handle lies on segment 0's and the press takes that one (under a negative code past 127); the
  // benchmark wants segment 0.
  TForm1& form = program.Form();
  if (form.GripFigure == 0 && form.Grip != GripNone && form.Grip != GripRoot) {
    form.Grip = static_cast<std::int8_t>(segment);
    form.GripWasBent = f.Bends[segment] != 0;
  }
  if (form.Grip != static_cast<std::int8_t>(segment) || form.GripFigure != 0) {
    state.SkipWithError("the press did not take the segment's handle");
    return;
  }
  auto* const raster = dynamic_cast<TBitmapCanvas*>(image.Canvas());
  std::size_t k = 0;
  for (auto _ : state) {
    image.Move(static_cast<int>(path[k].X), static_cast<int>(path[k].Y));
    // The raster canvas paints a frame when it is finished, as the window's repaint does.
    if (raster != nullptr) raster->Finish();
    if (afterMove) afterMove(state);
    k = (k + 1) % path.size();
    benchmark::ClobberMemory();
  }
  image.Release(0, 0);
}

namespace {

void FullMove(benchmark::State& state, bool antialiasing) {
  const std::unique_ptr<THeadlessProgram> program = bench::StartProgram(antialiasing);
  bench::MoveAndRedraw(state, *program, bench::Torso);
}

// A synthetic figure in the manikin's place, and in the chain's one that draws only its root dot.
void SyntheticMove(benchmark::State& state, SyntheticShape shape) {
  const std::unique_ptr<THeadlessProgram> program =
      bench::StartProgram(bench::ShippedAntialiasing());
  bench::AddSyntheticTypes();
  const int segments = static_cast<int>(state.range(0));
  TScene& figures = program->Form().Figures;
  figures[0] = TSceneFigure(bench::CentredFigure(bench::SyntheticIndex(shape, segments)));
  figures[1] = TSceneFigure(bench::CentredFigure(bench::BlankIndex));
  figures[1].MoveBy(RealPoint(-150, 150));
  bench::MoveAndRedraw(state, *program, 0);
  state.counters["segments"] = segments;
}

}  // namespace

bool bench::ShippedAntialiasing() { return TBitmapCanvas(1, 1).Antialiasing(); }

std::unique_ptr<THeadlessProgram> bench::StartProgram(bool antialiasing, double devicePixelRatio) {
  return std::make_unique<THeadlessProgram>(
      [antialiasing, devicePixelRatio](int width, int height) {
        auto canvas = std::make_unique<TBitmapCanvas>(width, height, devicePixelRatio);
        canvas->SetAntialiasing(antialiasing);
        return canvas;
      });
}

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
