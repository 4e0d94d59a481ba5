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
#include <vector>

#include "QtCanvas.h"
#include "Scene.h"

namespace {

// The scene's verbs painted the way a Qt program would without the raster canvas's work: one
// painter per move, antialiased, a round-capped pen made for every stroke, a zero-length stroke
// as a point of the pen, the ellipse and the arc as Qt draws them.
class StockCanvas : public TCanvas {
 public:
  StockCanvas(int width, int height, qreal ratio)
      : image_(static_cast<int>(std::ceil(width * ratio)),
               static_cast<int>(std::ceil(height * ratio)), QImage::Format_RGB32) {
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::white);
  }
  void Begin() {
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setBrush(Qt::white);
  }
  void End() { painter_.end(); }

 protected:
  void DoFillRect(const TRect& r) override {
    painter_.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)), Qt::white);
  }
  void DoLineTo(TPoint from, TPoint to) override {
    painter_.setPen(StockPen());
    if (from == to) {
      painter_.drawPoint(Centre(from));
    } else {
      painter_.drawLine(Centre(from), Centre(to));
    }
  }
  void DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override {
    painter_.setPen(StockPen());
    painter_.drawEllipse(QRectF(Centre({x1, y1}), Centre({x2, y2})).normalized());
  }
  TPoint DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                    float startAngle, float sweepAngle) override {
    const qreal side = 2.0 * radius;
    QPainterPath path;
    path.moveTo(Centre(from));
    path.arcTo(QRectF(x + 0.5 - radius, y + 0.5 - radius, side, side), startAngle, sweepAngle);
    painter_.strokePath(path, StockPen());
    return AngleArcEnd(x, y, radius, startAngle, sweepAngle);
  }

 private:
  static QPointF Centre(TPoint p) { return QPointF(p.X + 0.5, p.Y + 0.5); }
  QPen StockPen() const {
    return QPen(ToQColor(Pen.Color), Pen.Width < 1 ? 1 : Pen.Width, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin);
  }

  QImage image_;
  QPainter painter_;
};

// What happens between two moves, besides the move.
enum class Between {
  Nothing,      // hot caches, the painter left open: the hot loop
  ColdCaches,   // 32 MiB written, as other work on a desktop would, outside the timing
  FinishImage,  // the image finished for the screen after every move, as the window does
};

// One drag step of the manikin's torso along its pointer swing and the full redraw into the
// raster canvas at `ratio`, antialiased as shipped.
void Move(benchmark::State& state, qreal ratio, Between between) {
  bench::CaptionSink caption;
  std::vector<TFigure> figures = StartupFigures();
  TBitmapCanvas canvas(bench::SurfaceSize, bench::SurfaceSize, ratio);
  const auto path = bench::PointerSwing(figures[0], bench::Torso);
  std::vector<unsigned char> other(between == Between::ColdCaches ? 32u << 20 : 0);
  unsigned char round = 0;
  std::size_t k = 0;
  for (auto _ : state) {
    figures[0].DragHandle(bench::Torso, path[k], false);
    DrawScene(canvas, figures);
    if (between == Between::FinishImage) benchmark::DoNotOptimize(canvas.Finish().constBits());
    k = (k + 1) % path.size();
    benchmark::ClobberMemory();
    if (between == Between::ColdCaches) {
      state.PauseTiming();
      ++round;
      for (std::size_t i = 0; i < other.size(); i += 64) other[i] = round;
      benchmark::DoNotOptimize(other.data());
      benchmark::ClobberMemory();
      state.ResumeTiming();
    }
  }
}

// The same drag and scene through StockCanvas, one painter per move.
void StockMove(benchmark::State& state, qreal ratio) {
  bench::CaptionSink caption;
  std::vector<TFigure> figures = StartupFigures();
  StockCanvas canvas(bench::SurfaceSize, bench::SurfaceSize, ratio);
  const auto path = bench::PointerSwing(figures[0], bench::Torso);
  std::size_t k = 0;
  for (auto _ : state) {
    figures[0].DragHandle(bench::Torso, path[k], false);
    canvas.Begin();
    DrawScene(canvas, figures);
    canvas.End();
    k = (k + 1) % path.size();
    benchmark::ClobberMemory();
  }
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
BENCHMARK_CAPTURE(Move, cold, 1.0, Between::ColdCaches)->Name("move/aa/cold");
BENCHMARK_CAPTURE(Move, finish, 1.0, Between::FinishImage)->Name("move/aa/finish");
BENCHMARK_CAPTURE(Move, x1_5, 1.5, Between::Nothing)->Name("dense/move/x1.5");
BENCHMARK_CAPTURE(Move, x2, 2.0, Between::Nothing)->Name("dense/move/x2");
BENCHMARK_CAPTURE(Move, x3, 3.0, Between::Nothing)->Name("dense/move/x3");
BENCHMARK_CAPTURE(StockMove, x1, 1.0)->Name("dense/stock/x1");
BENCHMARK_CAPTURE(StockMove, x1_5, 1.5)->Name("dense/stock/x1.5");
BENCHMARK_CAPTURE(StockMove, x2, 2.0)->Name("dense/stock/x2");
BENCHMARK_CAPTURE(StockMove, x3, 3.0)->Name("dense/stock/x3");
