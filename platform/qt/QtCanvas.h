// The raster canvas: TCanvas painting with QPainter into a retained QImage.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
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
  /// A dot of the current pen, drawn once, with its pixel at (Width / 2 + 1, Width / 2 + 1).
  struct TDotSprite {
    TPen pen;
    QImage image;
  };

  /// The open painter, with the current Pen in it.
  QPainter& Painter();
  /// Whether dots and line ends of the current pen are stamped from the sprite cache.
  bool SpriteDots() const;
  /// Where the circle of a dot of the current pen on that pixel centre lies.
  QPointF DotCentre(QPointF pixelCentre) const;
  /// The cached dot of the current pen, drawn on first use.
  const QImage& Sprite();
  /// A filled round dot of the pen's width and colour on pixel `at`.
  void Dot(TPoint at);

  QImage image_;
  bool antialiasing_ = true;
  bool sprites_usable_;  // sprites are blitted pixel for pixel only at device pixel ratio 1
  // Declared after the image: destroyed first, it ends painting before the image goes.
  mutable QPainter painter_;
  QPen round_pen_;     // the current Pen with round ends, for arcs
  QPen line_pen_;      // the painter's pen: flat ends where dots are stamped on, else round
  QBrush brush_;       // the pen's colour, for dots
  QBrush white_;       // the canvas's brush
  TPen applied_pen_;   // the TPen that the pens and brush_ were made from
  QPainterPath path_;  // reused by arcs and dots, to keep its storage
  std::vector<TDotSprite> sprites_;
};

/// A TColor as a Qt colour.
QColor ToQColor(TColor color);
