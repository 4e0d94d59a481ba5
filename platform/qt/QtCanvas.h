// The raster canvas: TCanvas painting with QPainter into a retained QImage.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Graphics.h"

/// Where the pixels of an image changed: up to kParts boxes, in fixed room so that keeping them
/// allocates nothing. What moved may lie along a diagonal (a chain turned about its root) whose
/// bounding box holds most of the surface, so a few boxes paint and copy far less than one.
class TDamage {
 public:
  static constexpr std::size_t kParts = 8;

  /// Takes in `box`: joined with a part where the two painted as one cost no more than apart,
  /// else a part of its own; with no room left, joined with the part it grows least.
  void Add(const QRect& box);
  std::size_t Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  const QRect& operator[](std::size_t i) const { return parts_[i]; }
  /// The sum of the parts' areas; overlaps count twice.
  std::int64_t TotalArea() const;
  /// Whether `box` meets any part.
  bool Touches(const QRect& box) const;
  /// The box that holds every part.
  QRect Bounds() const;

 private:
  void JoinInto(std::size_t i);

  std::array<QRect, kParts> parts_;
  std::size_t count_ = 0;
};

/// A canvas over a bitmap of width x height surface pixels, white when made. With a device pixel
/// ratio above 1 the image holds that many device pixels per surface pixel, so strokes stay crisp
/// on dense screens, while every coordinate handed to the canvas stays in surface pixels.
///
/// Integer coordinates name pixels; strokes, dots and ellipses are laid through pixel centres, so
/// a line from (x, 0) to (x, 9) with a one-pixel pen covers exactly column x. Pen width 0 or 1 is
/// one surface pixel; wider pens have round caps and joins. The brush is solid white.
///
/// A frame that starts by filling the whole surface is not painted as it is drawn but kept as a
/// list of calls; Finish() compares that list with the last frame's and paints again only the
/// part of the image where the two differ, so that a move repaints what moved and not the scene.
/// The image is the same, bit for bit, as if every call had been painted where it was made.
/// Any other call paints at once, as does a frame of more calls than the list holds.
class TBitmapCanvas : public TCanvas {
 public:
  TBitmapCanvas(int width, int height, qreal devicePixelRatio = 1.0);
  TBitmapCanvas(const TBitmapCanvas&) = delete;
  TBitmapCanvas& operator=(const TBitmapCanvas&) = delete;

  /// Ends painting and returns the bitmap with every call made so far on it, ready for the screen.
  /// A copy of it shares the pixels until the next drawing call, which detaches from the copy.
  const QImage& Finish();
  /// Finish(), and the parts of the surface, in surface pixels, whose pixels may have changed
  /// since the last call of TakeDamage; none where none did.
  TDamage TakeDamage();

  /// Whether Finish repaints only where a frame differs from the last (on by default); off, it
  /// paints every frame whole, as a reference for the partial repaint and for measuring.
  void SetPartialRepaint(bool on);

  /// Device pixels per surface pixel.
  qreal DevicePixelRatio() const { return ratio_; }
  /// Rebuilds the bitmap at another device pixel ratio, of the same surface size, holding what was
  /// drawn so far scaled to the new ratio until it is drawn again. Does nothing at the same ratio.
  /// Returns whether the bitmap was rebuilt.
  bool SetDevicePixelRatio(qreal ratio);

  /// Whether edges are antialiased; on by default.
  void SetAntialiasing(bool on);
  bool Antialiasing() const { return antialiasing_; }

 protected:
  void DoFillRect(const TRect& rect) override;
  void DoLineTo(TPoint from, TPoint to) override;
  void DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  TPoint DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                    float startAngle, float sweepAngle) override;

 private:
  /// One drawing call of a frame, with the pen it was made with and the device pixels it may
  /// touch.
  struct TCall {
    enum TVerb : std::uint8_t { kFillRect, kLineTo, kEllipse, kAngleArc };
    TVerb verb;
    TPen pen;
    TPoint from;              // LineTo and AngleArc: the current position
    std::int32_t a, b, c, d;  // FillRect: the rectangle; LineTo: the end in a, b; Ellipse: the
                              // corners; AngleArc: the centre in a, b and the radius's bits in c
    float start, sweep;       // AngleArc
    QRect box;                // device pixels, clipped to the image; empty if off it
    /// The same call with the same pen; the angles compare bit for bit.
    bool Same(const TCall& other) const;
  };
  /// Where the frame being drawn stands.
  enum class TFrame : std::uint8_t {
    kIdle,     // no call since the last Finish
    kKept,     // began with a fill of the whole surface: its calls are kept in frame_
    kPainted,  // painted as drawn
  };

  /// Keeps `call` in the frame if the frame is kept, and says whether it did; else the caller
  /// paints it at once.
  bool Keep(TCall call);
  /// The device pixels `call` may touch.
  QRect DeviceBox(const TCall& call) const;
  /// Paints the kept frame into the image: the part that differs from the last frame shown, or
  /// all of it; the kept calls become the frame shown.
  void PaintKept();
  /// Paints `call` with its pen through the open painter.
  void Replay(const TCall& call);
  /// Opens `painter` on `target` with the canvas's settings and the current pen's tools.
  void Begin(QPainter& painter, QImage& target);
  /// Sends the drawing calls to the scratch image, or back to the image.
  void PaintOnScratch(bool on);
  /// The paint steps of the verbs.
  void PaintFillRect(const TRect& rect);
  void PaintLineTo(TPoint from, TPoint to);
  void PaintEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void PaintAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                     float startAngle, float sweepAngle);

  /// Sprites of one pen. At ratios of whole halves a dot's centre falls on one of at most two
  /// places within a device pixel along each axis, one for even and one for odd surface pixels,
  /// so four sprites cover every dot.
  static constexpr std::size_t kSpritePhases = 4;

  /// What strokes and dots of one pen are painted with, made on the pen's first use so that a
  /// change of pen costs a look-up rather than new Qt objects.
  struct TPenTools {
    TPen pen;
    QPen round;    // the pen with round ends, for arcs
    QPen line;     // the painter's pen: flat ends where dots are stamped on, else round
    QBrush brush;  // the pen's colour, for dots and the outlines of circles
    // The dot of the pen at device resolution, one for each place of its centre within a device
    // pixel (see SpritePhase), all made on first use; null where dots are not stamped.
    std::array<QImage, kSpritePhases> sprites;
  };

  /// The painter, open on the image with the current pen's tools in it. Only Open() makes one,
  /// so nothing paints through a painter that is not open or holds another pen.
  class TOpen {
   public:
    QPainter& painter;
    TPenTools& tools;

   private:
    friend class TBitmapCanvas;
    TOpen(QPainter& p, TPenTools& t) : painter(p), tools(t) {}
  };

  /// Opens the painter if it is not, and puts the current Pen in it. Every drawing call starts
  /// here.
  TOpen Open();

  /// The tools of the current Pen, newly made.
  TPenTools MakeTools() const;
  /// Makes the tools of the first pen afresh and forgets the others, for a new image or ratio.
  void ResetTools();
  /// Whether dots and line ends of the current pen are stamped from its sprites.
  bool SpriteDots() const;
  /// Where on the device the circle of a dot of the current pen on surface pixel `at` lies.
  QPointF DeviceDotCentre(TPoint at) const;
  /// Which sprite of a pen draws a dot on surface pixel `at`.
  std::size_t SpritePhase(TPoint at) const;
  /// The sprites of the current pen, drawn on first use.
  void MakeSprites(TPenTools& tools) const;
  /// A filled round dot of the pen's width and colour on pixel `at`.
  void Dot(TOpen& open, TPoint at);
  /// Fills the circle about `centre`, in surface pixels, with `brush`.
  void FillCircle(TOpen& open, QPointF centre, qreal radius, const QBrush& brush);
  /// Paints the line from `from` and the arc of that radius about (cx, cy) from angle `first`
  /// through `sweep` (radians, counterclockwise on the screen, not 0, at most a full turn) with
  /// the current pen, wider than one pixel and less than twice the radius. False, having painted
  /// nothing, where the point buffer would not hold the outline.
  bool FillArc(TOpen& open, QPointF from, long double cx, long double cy, long double radius,
               long double first, long double sweep);
  /// The same with any pen and sweep, stroked as a polyline.
  bool StrokeArc(TOpen& open, QPointF from, long double cx, long double cy, long double radius,
                 long double first, long double sweep);

  int width_;
  int height_;
  qreal ratio_;
  QImage image_;
  bool antialiasing_ = true;
  bool sprites_usable_;  // whether the ratio keeps to the places kSpritePhases covers
  bool phases_differ_;   // whether dots on even and odd pixels sit differently on the device
  // Declared after the image: destroyed first, it ends painting before the image goes. Only
  // Open(), Finish() and the changes of image or antialiasing touch it.
  QPainter painter_;
  QBrush white_;                     // the canvas's brush
  QPainterPath circle_;              // every filled circle, scaled and moved into place
  std::vector<TPenTools> tools_;     // a few pens' tools, with room for them made up front
  std::size_t current_ = 0;          // the index in tools_ of the current Pen's tools
  TPen applied_pen_;                 // the TPen that tools_[current_] was made for
  std::vector<QPointF> arc_points_;  // an arc's outline or polyline; never grows
  // The partial repaint: the calls of the frame being drawn and of the one the image shows, each
  // with room reserved up front and never grown; whether shown_ is what the image holds; the
  // device pixels changed since the last TakeDamage; the image that a damaged part is painted
  // on before it is copied in, made on the first partial repaint.
  TFrame frame_state_ = TFrame::kIdle;
  std::vector<TCall> frame_;
  std::vector<TCall> shown_;
  bool shown_valid_ = false;
  bool partial_ = true;
  TDamage damage_;
  QImage scratch_;
  // Open from the first partial repaint on, so that a repaint begins and ends no painter: a
  // painter's beginning allocates. Declared after its image, like painter_.
  QPainter scratch_painter_;
  bool on_scratch_ = false;  // whether Open() paints on the scratch image
};

/// A TColor as a Qt colour.
QColor ToQColor(TColor color);
