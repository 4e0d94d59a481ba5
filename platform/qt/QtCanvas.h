// The raster canvas: TCanvas painting with QPainter into a retained QImage.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Graphics.h"

/// A canvas over a bitmap of width x height surface pixels, white when made. With a device pixel
/// ratio above 1 the image holds that many device pixels per surface pixel, so strokes stay crisp
/// on dense screens, while every coordinate handed to the canvas stays in surface pixels.
///
/// Integer coordinates name pixels; strokes, dots and ellipses are laid through pixel centres, so
/// a line from (x, 0) to (x, 9) with a one-pixel pen covers exactly column x. Pen width 0 or 1 is
/// one surface pixel; wider pens have round caps and joins. The brush is solid white.
///
/// One painter stays open on the image across drawing calls; Image() closes it, so the image it
/// returns is complete and may be copied or shown, and the next drawing call opens it again.
class TBitmapCanvas : public TCanvas {
 public:
  TBitmapCanvas(int width, int height, qreal devicePixelRatio = 1.0);
  TBitmapCanvas(const TBitmapCanvas&) = delete;
  TBitmapCanvas& operator=(const TBitmapCanvas&) = delete;

  /// The bitmap the canvas paints into, with every call made so far on it.
  const QImage& Image() const;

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
  /// What strokes and dots of one pen are painted with, made on the pen's first use so that a
  /// change of pen costs a look-up rather than new Qt objects.
  struct TPenTools {
    TPen pen;
    QPen round;     // the pen with round ends, for arcs
    QPen line;      // the painter's pen: flat ends where dots are stamped on, else round
    QBrush brush;   // the pen's colour, for dots and the outlines of circles
    QImage sprite;  // a dot of the pen with its pixel at (Width / 2 + 1, Width / 2 + 1), or null
  };

  /// The tools of the current Pen, newly made.
  TPenTools MakeTools() const;
  /// The open painter, with the current Pen in it.
  QPainter& Painter();
  /// The tools of the current Pen; valid after Painter().
  TPenTools& Tools() { return tools_[current_]; }
  /// Whether dots and line ends of the current pen are stamped from its sprite.
  bool SpriteDots() const;
  /// Where the circle of a dot of the current pen on that pixel centre lies.
  QPointF DotCentre(QPointF pixelCentre) const;
  /// The dot of the current pen, drawn on first use.
  const QImage& Sprite();
  /// A filled round dot of the pen's width and colour on pixel `at`.
  void Dot(TPoint at);
  /// Fills the circle about `centre`, in surface pixels, with `brush`.
  void FillCircle(QPointF centre, qreal radius, const QBrush& brush);
  /// Paints the line from `from` and the arc of that radius about (cx, cy) from angle `first`
  /// through `sweep` (radians, counterclockwise on the screen, not 0, at most a full turn) with
  /// the current pen, wider than one pixel and less than twice the radius. False, having painted
  /// nothing, where the point buffer would not hold the outline.
  bool FillArc(QPointF from, long double cx, long double cy, long double radius,
               long double first, long double sweep);
  /// The same with any pen and sweep, stroked as a polyline.
  bool StrokeArc(QPointF from, long double cx, long double cy, long double radius,
                 long double first, long double sweep);

  QImage image_;
  bool antialiasing_ = true;
  bool sprites_usable_;  // sprites are blitted pixel for pixel only at device pixel ratio 1
  // Declared after the image: destroyed first, it ends painting before the image goes.
  mutable QPainter painter_;
  QBrush white_;                     // the canvas's brush
  QPainterPath circle_;              // every filled circle, scaled and moved into place
  std::vector<TPenTools> tools_;     // a few pens' tools, with room for them made up front
  std::size_t current_ = 0;          // the index in tools_ of the current Pen's tools
  TPen applied_pen_;                 // the TPen that tools_[current_] was made for
  std::vector<QPointF> arc_points_;  // an arc's outline or polyline; never grows
};

/// A TColor as a Qt colour.
QColor ToQColor(TColor color);
