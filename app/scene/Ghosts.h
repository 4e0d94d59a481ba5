// The onion skin: the frames before and after the current one, drawn behind it in light tints and
// without handles. Their drawing calls are made once, when the frames next to the current one
// change, and drawn again from the list on every redraw, so a drag in the current frame costs no
// more than replaying them.
#pragma once

#include <cstdint>
#include <vector>

#include "Animation.h"
#include "DrawCall.h"
#include "Graphics.h"
#include "Scene.h"

/// The tint of the frame before the current one, $00BBGGRR: a light red.
inline constexpr TColor kGhostBeforeColor = 0xB4B4FF;
/// The tint of the frame after it: a light blue.
inline constexpr TColor kGhostAfterColor = 0xFFC8B4;

/// The pen width of a ghost's strokes, whatever the figure's own: an outline of the pose, light to
/// paint again where a drag repaints over it.
inline constexpr std::int32_t kGhostPenWidth = 1;

/// Drawing calls kept, to be made again on any canvas as they were made.
class TKeptDrawing {
 public:
  /// A canvas that keeps every call made on it (text is none of them), each stroke with a pen of
  /// at most `widest` pixels and a circle as its outline alone, not filled.
  explicit TKeptDrawing(std::int32_t widest = kGhostPenWidth) { recorder_.Widest = widest; }
  /// That canvas.
  TCanvas& Recorder() { return recorder_; }
  void Clear() { recorder_.Calls.clear(); }
  bool Empty() const { return recorder_.Calls.empty(); }
  /// Makes the kept calls on `canvas`, with their pens; leaves the canvas's pen at the last of
  /// them. Allocates nothing.
  void DrawOn(TCanvas& canvas) const;

 private:
  class TRecorder : public TCanvas {
   public:
    std::vector<TDrawCall> Calls;
    std::int32_t Widest = kGhostPenWidth;

   protected:
    TPen Kept() const { return TPen{Pen.Color, Pen.Width < Widest ? Pen.Width : Widest}; }
    void DoFillRect(const TRect& rect) override;
    void DoLineTo(TPoint from, TPoint to) override;
    void DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
    TPoint DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                      float startAngle, float sweepAngle) override;
    void DoTextOut(std::int32_t, std::int32_t, std::string_view) override {}
  };
  TRecorder recorder_;
};

/// Strokes the figures of `scene` in `tint`, without handles or pins.
void DrawGhost(const TScene& scene, TColor tint, TCanvas& canvas);

/// The ghosts of an animation's current frame, made again only when the frames next to it may
/// have changed (another frame current, or frames added, removed or moved).
class TGhosts {
 public:
  /// Makes the ghosts afresh if the animation's frames changed since the last call.
  void Follow(const TAnimation& animation);
  /// Counts the times the ghosts were made afresh, for what keeps a picture of them.
  std::uint64_t Version() const { return version_; }
  /// Draws them: the frame before, then the frame after.
  void DrawOn(TCanvas& canvas) const { kept_.DrawOn(canvas); }
  /// Forgets them, so that the next Follow makes them again.
  void Forget() { made_ = false; }

 private:
  TKeptDrawing kept_;
  bool made_ = false;
  std::uint64_t version_ = 0;
  std::uint64_t generation_ = 0;
  std::size_t current_ = 0;
};
