/*
 * Records the drawing of the neighbouring frames as a list of calls and replays that list on a
 * real canvas. Follow draws them through DrawGhost into the recorder, whose overrides store each
 * call with its thinned pen; DrawOn walks the list. Follow has to run before drawing, and it
 * notices only a new generation or current index: after figures of a neighbouring frame change in
 * place, Forget must come first.
 */
#include "Ghosts.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <variant>

void TKeptDrawing::TRecorder::DoFillRect(const TRect& rect) { Calls.push_back(TFillCall{rect}); }

void TKeptDrawing::TRecorder::DoLineTo(TPoint from, TPoint to) {
  Calls.push_back(TLineCall{Kept(), from, to});
}

void TKeptDrawing::TRecorder::DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                        std::int32_t y2) {
  // A ghost's head is its outline: a disc filled white would cost a drag over it its whole area.
  const std::int64_t w = std::llabs(std::int64_t{x2} - x1), h = std::llabs(std::int64_t{y2} - y1);
  // Measured in 64 bits, as the difference of two 32-bit coordinates can overflow. Flat or
  // odd-sized shapes have no whole radius and stay ellipses.
  if (w == h && w > 0 && w % 2 == 0 && w < (std::int64_t{1} << 30)) {
    const auto r = static_cast<std::int32_t>(w / 2);
    const TPoint c{std::min(x1, x2) + r, std::min(y1, y2) + r};
    // Corners (10,10) and (50,50) give radius 20 and centre (30,30). The start (50,30) is the
    // arc's point at angle 0, so no line joins it to the circle.
    Calls.push_back(TArcCall{Kept(), TPoint{c.X + r, c.Y}, c.X, c.Y,
                             static_cast<std::uint32_t>(r), 0, 360});
    return;
  }
  Calls.push_back(TEllipseCall{Kept(), x1, y1, x2, y2});
}

TPoint TKeptDrawing::TRecorder::DoAngleArc(TPoint from, std::int32_t x, std::int32_t y,
                                           std::uint32_t radius, float startAngle,
                                           float sweepAngle) {
  Calls.push_back(TArcCall{Kept(), from, x, y, radius, startAngle, sweepAngle});
  return AngleArcEnd(x, y, radius, startAngle, sweepAngle);
}

void TKeptDrawing::DrawOn(TCanvas& canvas) const {
  for (const TDrawCall& call : recorder_.Calls) {
    std::visit(
        [&canvas](const auto& c) {
          using Call = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<Call, TFillCall>) {
            canvas.FillRect(c.Rect);
          } else if constexpr (std::is_same_v<Call, TLineCall>) {
            canvas.Pen = c.Pen;
            // Each call carries its own start, so the replay does not depend on where the canvas's
            // pen was.
            canvas.MoveTo(c.From.X, c.From.Y);
            canvas.LineTo(c.To.X, c.To.Y);
          } else if constexpr (std::is_same_v<Call, TEllipseCall>) {
            canvas.Pen = c.Pen;
            canvas.Ellipse(c.X1, c.Y1, c.X2, c.Y2);
          } else {
            // What remains is the arc; a new kind of call needs a branch of its own above.
            canvas.Pen = c.Pen;
            canvas.MoveTo(c.From.X, c.From.Y);
            AngleArc(canvas.Handle(), c.X, c.Y, c.Radius, c.Start, c.Sweep);
          }
        },
        call);
  }
}

void DrawGhost(const TScene& scene, TColor tint, TCanvas& canvas) {
  for (const TSceneFigure& f : scene) {
    // Tints a copy, so the frame's own figure keeps its colour.
    TFigure ghost = f;
    ghost.Color = tint;
    ghost.Draw(canvas, 1.0f);
  }
}

void TGhosts::Follow(const TAnimation& animation) {
  // A new animation also has generation 0 and frame 0, so without made_ the first call would
  // wrongly find nothing to do.
  if (made_ && generation_ == animation.Generation() && current_ == animation.Current()) return;
  made_ = true;
  ++version_;
  generation_ = animation.Generation();
  current_ = animation.Current();
  kept_.Clear();
  // The first frame has none before it and the last none after, so a single frame leaves the list
  // empty.
  if (current_ > 0) DrawGhost(animation.Frame(current_ - 1), kGhostBeforeColor, kept_.Recorder());
  if (current_ + 1 < animation.Count()) {
    DrawGhost(animation.Frame(current_ + 1), kGhostAfterColor, kept_.Recorder());
  }
}
