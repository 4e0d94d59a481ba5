// The drawing verbs the figures use, as plain C++. Two implementations: the raster canvas over
// QPainter (platform/qt) and the recording canvas that tests read as a list of calls.
//
// Coordinates are surface pixels: integer (x, y) names the pixel whose top left corner is (x, y),
// origin at the top left, x to the right, y downwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

/// A colour in the layout $00BBGGRR: red in the low byte, green in the next, blue in the third.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWhite = 0xFFFFFF;

/// Red, green and blue parts of a colour, 0 .. 255 each.
constexpr int GetRValue(TColor c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }

/// An integer point in surface pixels.
struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

/// Makes a TPoint.
constexpr TPoint Point(std::int32_t x, std::int32_t y) { return TPoint{x, y}; }

/// A rectangle of pixels: Left and Top inside, Right and Bottom just outside.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

/// Makes a TRect.
constexpr TRect Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  return TRect{left, top, right, bottom};
}

/// The pen every stroke is drawn with. Width 0 draws one pixel wide; wider pens have round ends.
struct TPen {
  TColor Color = clBlack;
  std::int32_t Width = 1;
  friend bool operator==(const TPen&, const TPen&) = default;
};

class TCanvas;

/// The drawing context of a canvas, as AngleArc takes it.
using HDC = TCanvas*;

/// A surface to draw on, with a pen, a brush that stays solid white, and a current position.
/// The public verbs keep the current position; implementations only paint.
class TCanvas {
 public:
  virtual ~TCanvas() = default;

  /// Colour and width used by every stroke from now on.
  TPen Pen;

  /// Called after every verb that paints (not after MoveTo): the image control asks for a repaint
  /// through it.
  std::function<void()> OnChange;

  /// The current position: where the next LineTo starts.
  TPoint PenPos() const { return pen_pos_; }

  /// Says that the calls from here on draw a whole frame, the first of them covering the surface
  /// (a FillRect of all of it): whatever was drawn before is no part of it. A canvas may then keep
  /// the frame's calls and paint only where it differs from the last one, on white; a canvas
  /// that paints every call as it comes ignores it. The pen and position are not touched.
  void BeginFrame() { DoBeginFrame(); }

  /// Paints the rectangle with the brush (solid white). The pen and position are not touched.
  void FillRect(const TRect& rect) {
    DoFillRect(rect);
    Changed();
  }

  /// Moves the current position to (x, y) without drawing.
  void MoveTo(std::int32_t x, std::int32_t y) {
    DoMoveTo(x, y);
    pen_pos_ = {x, y};
  }

  /// Strokes from the current position to (x, y), which becomes the current position.
  /// A stroke to the current position itself paints a round dot of the pen's width.
  void LineTo(std::int32_t x, std::int32_t y) {
    DoLineTo(pen_pos_, {x, y});
    pen_pos_ = {x, y};
    Changed();
  }

  /// Outlines with the pen, centred on the outline, and fills with the brush the ellipse inscribed
  /// in the rectangle between the two corners, given in either order. The position is not touched.
  void Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    DoEllipse(x1, y1, x2, y2);
    Changed();
  }

  /// Writes `text` (UTF-8, one line) in the pen's colour, in the canvas's small font of
  /// kTextHeight pixels, its top left corner at (x, y). The position is not touched. On a canvas
  /// that keeps frames the text ends the frame being kept: it is meant for surfaces drawn call by
  /// call, as the frame strip is.
  void TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
    DoTextOut(x, y, text);
    Changed();
  }

  /// Paints the calls from here on only within `rect`, until Unclip; a canvas that records calls
  /// keeps the limit as a call of its own. For surfaces drawn call by call, as the frame strip is:
  /// on a canvas that keeps frames it ends the frame being kept, like TextOut, and BeginFrame
  /// lifts it. The pen and position are not touched.
  void ClipTo(const TRect& rect) { DoClipTo(&rect); }
  /// Lifts the limit ClipTo set: the calls from here on paint anywhere again.
  void Unclip() { DoClipTo(nullptr); }

  /// Whether the canvas keeps a backdrop (SetBackdrop): a picture that every frame is painted on
  /// in place of white, so that what lies behind a frame costs its frames nothing. A canvas that
  /// keeps none has what is behind drawn into every frame.
  bool KeepsBackdrop() const { return DoKeepsBackdrop(); }
  /// Whether a backdrop is set; one is lost when the canvas is made again at another density.
  bool HasBackdrop() const { return DoHasBackdrop(); }
  /// Makes what `draw` paints on white the backdrop of every frame from the next one on; null
  /// takes the backdrop away. Outside a frame only: the next frame is painted whole.
  void SetBackdrop(const std::function<void(TCanvas&)>* draw) { DoSetBackdrop(draw); }

  /// The drawing context for AngleArc.
  HDC Handle() { return this; }

  /// The height of TextOut's font, in pixels.
  static constexpr std::int32_t kTextHeight = 12;

 protected:
  void Changed() {
    if (OnChange) OnChange();
  }

  virtual void DoBeginFrame() {}
  virtual void DoFillRect(const TRect& rect) = 0;
  virtual void DoMoveTo(std::int32_t x, std::int32_t y) { (void)x, (void)y; }
  virtual void DoLineTo(TPoint from, TPoint to) = 0;
  virtual void DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  virtual void DoTextOut(std::int32_t x, std::int32_t y, std::string_view text) = 0;
  /// `rect` null lifts the limit. A canvas that paints nothing may ignore it.
  virtual void DoClipTo(const TRect* rect) { (void)rect; }
  virtual bool DoKeepsBackdrop() const { return false; }
  virtual bool DoHasBackdrop() const { return false; }
  virtual void DoSetBackdrop(const std::function<void(TCanvas&)>* draw) { (void)draw; }
  /// Paints the line from `from` to the arc's first point and the arc; returns the arc's last
  /// point.
  virtual TPoint DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                            float startAngle, float sweepAngle) = 0;

 private:
  friend bool AngleArc(HDC, std::int32_t, std::int32_t, std::uint32_t, float, float);
  TPoint pen_pos_;
};

/// Strokes a straight line from the current position to the first point of the arc of the circle
/// about (x, y) with the given radius, then the arc itself. Angles are degrees, measured
/// counterclockwise on the screen from +x: the first point is (x + R cos s, y - R sin s), and a
/// positive sweep runs counterclockwise on the screen. The current position ends on the arc's last
/// point, rounded to the pixel. Returns true.
bool AngleArc(HDC dc, std::int32_t x, std::int32_t y, std::uint32_t radius, float startAngle,
              float sweepAngle);

/// The last point of the arc that AngleArc draws with these arguments, rounded to the pixel with
/// halves to even: (x + R cos(s + w), y - R sin(s + w)). Any sweep, also beyond a full turn.
TPoint AngleArcEnd(std::int32_t x, std::int32_t y, std::uint32_t radius, float startAngle,
                   float sweepAngle);
