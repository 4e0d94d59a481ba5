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
#include <semaphore>
#include <thread>
#include <vector>

#include "DrawCall.h"
#include "Graphics.h"
#include "Repaint.h"

/// A canvas over a bitmap of width x height surface pixels, white when made. With a device pixel
/// ratio above 1 the image holds that many device pixels per surface pixel, so strokes stay crisp
/// on dense screens, while every coordinate handed to the canvas stays in surface pixels.
///
/// Integer coordinates name pixels; strokes, dots and ellipses are laid through pixel centres, so
/// a line from (x, 0) to (x, 9) with a one-pixel pen covers exactly column x. Pen width 0 or 1 is
/// one surface pixel; wider pens have round caps and joins. The brush is solid white.
///
/// A frame begun by BeginFrame is not painted as it is drawn but kept as a list of calls (in a
/// TFrameRecord); Finish() paints again, on white, only the part of the image where that list
/// differs from the last frame's, so that a move repaints what moved and not the scene. The image
/// is the same, bit for bit, as if every call had been painted where it was made on a white
/// surface. Any call outside a frame paints at once, as does the rest of a frame of more calls
/// than the list holds.
class TBitmapCanvas : public TCanvas {
 public:
  TBitmapCanvas(int width, int height, qreal devicePixelRatio = 1.0);
  /// The same, but with `transparent` the bitmap starts transparent and FillRect clears to
  /// transparent rather than white, for a picture with no background: one painted call by call,
  /// outside frames (whose repaint lays parts white). Circles are still filled white.
  TBitmapCanvas(int width, int height, qreal devicePixelRatio, bool transparent);
  ~TBitmapCanvas() override;
  TBitmapCanvas(const TBitmapCanvas&) = delete;
  TBitmapCanvas& operator=(const TBitmapCanvas&) = delete;

  /// Paints what is left of the frame and returns the bitmap with every call made so far on it,
  /// ready for the screen. A copy of it keeps the pixels it was taken with.
  const QImage& Finish();
  /// Finish(), and the parts of the surface, in surface pixels, whose pixels may have changed
  /// since the last call of TakeDamage; none where none did.
  TDamage TakeDamage();
  /// TakeDamage, but the painting is left to a thread of the canvas's own, so that the caller may
  /// go on meanwhile (and ask the screen for the repaint, which waits for the X server); whatever
  /// uses the canvas next waits for the painting to end. The pixels are those TakeDamage paints.
  TDamage TakeDamageWhilePainting();
  /// Starts the thread TakeDamageWhilePainting paints on, if it has not started: its stack is
  /// better taken when the window is made than on the first move of a drag.
  void StartPaintingThread();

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
  /// Whether the discs of circles' outlines are stamped from ones filled before (on by default)
  /// or each filled where it is: the same pixels, for tests to compare.
  void SetStampedDiscs(bool on) { stamp_discs_ = on; }

 protected:
  void DoBeginFrame() override;
  void DoFillRect(const TRect& rect) override;
  void DoLineTo(TPoint from, TPoint to) override;
  void DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  TPoint DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                    float startAngle, float sweepAngle) override;
  void DoTextOut(std::int32_t x, std::int32_t y, std::string_view text) override;
  void DoClipTo(const TRect* rect) override;
  bool DoKeepsBackdrop() const override { return true; }
  bool DoHasBackdrop() const override { return !backdrop_.isNull(); }
  void DoSetBackdrop(const std::function<void(TCanvas&)>* draw) override;

 private:
  /// Takes a call just made: kept for the frame, or painted now.
  void Draw(const TDrawCall& call);
  /// Paints a call through the open painter with the pen it was made with; the public Pen is not
  /// touched, so a replay leaves it as it was.
  void Paint(const TDrawCall& call);
  void Paint(const TFillCall& call);
  void Paint(const TLineCall& call);
  void Paint(const TEllipseCall& call);
  void Paint(const TArcCall& call);
  /// Paints what the record says of the frame it just ended.
  void PaintFrame(const TFrameRecord::TRepaint& repaint);
  /// Sends the drawing calls to the scratch image, or back to the image.
  void PaintOnScratch(bool on);
  /// Lays the device pixels of `box` of `target` white, or the backdrop's there when there is one.
  void LayWhite(QImage& target, const TRect& box) const;
  /// The image's device pixels, as the record boxes calls on them.
  TDevice Device() const;
  /// Opens `painter` on `target` with the canvas's settings and the current pen's tools.
  void Begin(QPainter& painter, QImage& target);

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

  /// The painter, open on the image with a pen's tools in it. Only Open() makes one, so nothing
  /// paints through a painter that is not open or holds another pen.
  class TOpen {
   public:
    QPainter& painter;
    TPenTools& tools;

   private:
    friend class TBitmapCanvas;
    TOpen(QPainter& p, TPenTools& t) : painter(p), tools(t) {}
  };

  /// Opens the painter if it is not, and puts `pen` in it. Every drawing call starts here.
  TOpen Open(const TPen& pen);

  /// The tools of `pen`, newly made.
  TPenTools MakeTools(const TPen& pen) const;
  /// Makes the tools of the public Pen afresh and forgets the others, for a new image or ratio.
  void ResetTools();
  /// Whether dots and line ends of a pen of that width are stamped from its sprites.
  bool SpriteDots(std::int32_t width) const;
  /// Where on the device the circle of a dot of that width on surface pixel `at` lies.
  QPointF DeviceDotCentre(std::int32_t width, TPoint at) const;
  /// Which sprite of a pen draws a dot on surface pixel `at`.
  std::size_t SpritePhase(TPoint at) const;
  /// The sprites of a pen, drawn on first use.
  void MakeSprites(TPenTools& tools) const;
  /// A filled round dot of the open pen's width and colour on pixel `at`.
  void Dot(TOpen& open, TPoint at);
  /// Fills the circle about `centre`, in surface pixels, with `brush`.
  void FillCircle(TOpen& open, QPointF centre, qreal radius, const QBrush& brush);
  /// FillCircle with the open pen's brush, stamped from a disc filled so before where the disc is
  /// small enough (kMaxDiscDiameter device pixels across): a circle moved by whole device pixels
  /// covers each pixel as it did, and blending the stamp gives what blending the fill would, bit
  /// for bit, at a fraction of the cost. The discs of a few sizes, colours and places within a
  /// pixel are kept; a scene of many figures has a head wherever one moves.
  void FillDisc(TOpen& open, QPointF centre, qreal radius);
  /// Paints the line from `from` and the arc of that radius about (cx, cy) from angle `first`
  /// through `sweep` (radians, counterclockwise on the screen, not 0, at most a full turn) with
  /// the open pen, wider than one pixel and less than twice the radius. False, having painted
  /// nothing, where the point buffer would not hold the outline.
  bool FillArc(TOpen& open, QPointF from, long double cx, long double cy, long double radius,
               long double first, long double sweep);
  /// The same with any pen and sweep, stroked as a polyline.
  bool StrokeArc(TOpen& open, QPointF from, long double cx, long double cy, long double radius,
                 long double first, long double sweep);

  int width_;
  int height_;
  qreal ratio_;
  bool transparent_ = false;  // FillRect clears to transparent: a picture with no background
  QImage image_;
  bool antialiasing_ = true;
  bool sprites_usable_;  // whether the ratio keeps to the places kSpritePhases covers
  bool phases_differ_;   // whether dots on even and odd pixels sit differently on the device
  // Declared after the image: destroyed first, it ends painting before the image goes. Open from
  // the first drawing call on; only Open() and the changes of image or antialiasing touch it.
  QPainter painter_;
  QBrush white_;                     // the canvas's brush
  QPainterPath circle_;              // every filled circle, scaled and moved into place
  std::vector<TPenTools> tools_;     // a few pens' tools, with room for them made up front
  std::size_t current_ = 0;          // the index in tools_ of the painter's pen's tools
  TPen applied_pen_;                 // the TPen that tools_[current_] was made for
  std::vector<QPointF> arc_points_;  // an arc's outline or polyline; never grows
  // Discs that FillDisc stamps: each of one radius (surface pixels) and colour, its centre at one
  // place within a device pixel, `within` device pixels from its image's corner, filled with the
  // antialiasing and at the ratio there are; forgotten when either changes, replaced in turn
  // once all are made.
  struct TDisc {
    qreal radius = 0;
    QRgb colour = 0;
    QPointF within;
    QImage image;
  };
  std::array<TDisc, 32> discs_;
  std::size_t next_disc_ = 0;
  bool stamp_discs_ = true;
  // The partial repaint: the frames' calls and what to paint of them; the image that parts whose
  // calls reach beyond them are painted on before they are copied in, made with the first frame,
  // and its painter, open from then on like painter_ and declared after its image likewise.
  TFrameRecord record_;
  QImage scratch_;
  QPainter scratch_painter_;
  // What frames are painted on in place of white (SetBackdrop), of the image's device size; null
  // for none.
  QImage backdrop_;
  bool on_scratch_ = false;  // whether Open() paints on the scratch image
  // ClipTo's limit on the image's painter, in surface pixels; clipping_ false for none.
  QRect clip_;
  bool clipping_ = false;
  /// Puts the limit, or none, in the image's painter, if it is open.
  void ApplyClip();

  /// Waits for the painting thread to end the frame it paints, if any. Every entry to the canvas
  /// starts here, so the thread and its caller never touch the canvas at the same time.
  void Settle();
  /// The painting thread: paints pending_ each time it is started, until quit_.
  void PaintingThread();
  std::thread painting_;  // started with the first frame it paints
  std::binary_semaphore start_{0};
  std::binary_semaphore done_{0};
  bool busy_ = false;  // whether the thread paints; the caller's own
  bool quit_ = false;
  TFrameRecord::TRepaint pending_;
};

/// A TColor as a Qt colour.
QColor ToQColor(TColor color);

/// A TRect as a Qt rectangle of the same pixels.
QRect ToQRect(const TRect& rect);
