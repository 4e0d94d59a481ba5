// The full move measured the ways a user meets it and against honest yardsticks: on dense screens
// (device pixel ratios 1.5, 2 and 3), with cold caches, finishing the image for the screen every
// move as the window does; and beside it the same scene drawn with plain stock QPainter calls, and
// a plain QImage::fill of the bitmap.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "QtCanvas.h"
#include "BenchScenes.h"

namespace {

// The scene's verbs painted the way a Qt program would without the raster canvas's work: one
// painter per move (opened by the first verb, ended by End), antialiased, a round-capped pen made
// for every stroke, a zero-length stroke as a point of the pen, the ellipse and the arc as Qt
// draws them.
class StockCanvas : public TCanvas {
 public:
  StockCanvas(int width, int height, qreal ratio)
      : image_(static_cast<int>(std::ceil(width * ratio)),
               static_cast<int>(std::ceil(height * ratio)), QImage::Format_RGB32) {
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::white);
  }
  void End() {
    if (painter_.isActive()) painter_.end();
  }

 protected:
  void DoFillRect(const TRect& r) override {
    Painter().fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)), Qt::white);
  }
  void DoLineTo(TPoint from, TPoint to) override {
    QPainter& p = Painter();
    p.setPen(StockPen());
    if (from == to) {
      p.drawPoint(Centre(from));
    } else {
      p.drawLine(Centre(from), Centre(to));
    }
  }
  void DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override {
    QPainter& p = Painter();
    p.setPen(StockPen());
    p.drawEllipse(QRectF(Centre({x1, y1}), Centre({x2, y2})).normalized());
  }
  TPoint DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                    float startAngle, float sweepAngle) override {
    const qreal side = 2.0 * radius;
    QPainterPath path;
    path.moveTo(Centre(from));
    path.arcTo(QRectF(x + 0.5 - radius, y + 0.5 - radius, side, side), startAngle, sweepAngle);
    Painter().strokePath(path, StockPen());
    return AngleArcEnd(x, y, radius, startAngle, sweepAngle);
  }
  // The surface being measured holds figures alone.
  void DoTextOut(std::int32_t, std::int32_t, std::string_view) override {}

 private:
  static QPointF Centre(TPoint p) { return QPointF(p.X + 0.5, p.Y + 0.5); }
  QPainter& Painter() {
    if (!painter_.isActive()) {
      painter_.begin(&image_);
      painter_.setRenderHint(QPainter::Antialiasing);
      painter_.setBrush(Qt::white);
    }
    return painter_;
  }
  QPen StockPen() const {
    return QPen(ToQColor(Pen.Color), Pen.Width < 1 ? 1 : Pen.Width, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin);
  }

  QImage image_;
  QPainter painter_;
};

// The window's move with the torso held, the raster canvas at `ratio`, antialiased as shipped.
void Move(benchmark::State& state, qreal ratio) {
  const auto program = bench::StartProgram(bench::ShippedAntialiasing(), ratio);
  bench::MoveAndRedraw(state, *program, bench::Torso);
}

// The same with every frame painted whole, as before the partial repaint: what a move costs
// where it changes most of the surface.
void WholeMove(benchmark::State& state, qreal ratio) {
  const auto program = bench::StartProgram(bench::ShippedAntialiasing(), ratio);
  static_cast<TBitmapCanvas&>(*program->Image().Canvas()).SetPartialRepaint(false);
  bench::MoveAndRedraw(state, *program, bench::Torso);
}

// The same with 32 MiB written between moves, outside the timing, as other work on a desktop
// would push the window's data out of the caches.
void ColdMove(benchmark::State& state) {
  const auto program = bench::StartProgram(bench::ShippedAntialiasing());
  std::vector<unsigned char> other(32u << 20);
  unsigned char round = 0;
  bench::MoveAndRedraw(state, *program, bench::Torso, [&](benchmark::State& s) {
    s.PauseTiming();
    ++round;
    for (std::size_t i = 0; i < other.size(); i += 64) other[i] = round;
    benchmark::DoNotOptimize(other.data());
    benchmark::ClobberMemory();
    s.ResumeTiming();
  });
}

// The window's move drawn through StockCanvas, one painter per move.
void StockMove(benchmark::State& state, qreal ratio) {
  StockCanvas* canvas = nullptr;
  THeadlessProgram program([&](int width, int height) {
    auto made = std::make_unique<StockCanvas>(width, height, ratio);
    canvas = made.get();
    return made;
  });
  canvas->End();
  bench::MoveAndRedraw(state, program, bench::Torso, [&](benchmark::State&) { canvas->End(); });
}

void QImageFill(benchmark::State& state) {
  QImage image(bench::SurfaceSize, bench::SurfaceSize, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    benchmark::DoNotOptimize(image.constBits());
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(QImageFill)->Name("baseline/qimage_fill");
BENCHMARK(ColdMove)->Name("move/aa/cold");
BENCHMARK_CAPTURE(Move, x1_5, 1.5)->Name("dense/move/x1.5");
BENCHMARK_CAPTURE(Move, x2, 2.0)->Name("dense/move/x2");
BENCHMARK_CAPTURE(Move, x3, 3.0)->Name("dense/move/x3");
BENCHMARK_CAPTURE(WholeMove, x1, 1.0)->Name("whole/move/x1");
BENCHMARK_CAPTURE(WholeMove, x2, 2.0)->Name("whole/move/x2");
BENCHMARK_CAPTURE(StockMove, x1, 1.0)->Name("dense/stock/x1");
BENCHMARK_CAPTURE(StockMove, x1_5, 1.5)->Name("dense/stock/x1.5");
BENCHMARK_CAPTURE(StockMove, x2, 2.0)->Name("dense/stock/x2");
BENCHMARK_CAPTURE(StockMove, x3, 3.0)->Name("dense/stock/x3");
