// The raster canvas: TCanvas painting with QPainter into a retained QImage.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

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
  /// The open painter, with the current Pen in it.
  QPainter& Painter();
  /// A filled round dot of the pen's width and colour on pixel `at`.
  void Dot(TPoint at);

  QImage image_;
  bool antialiasing_ = true;
  // Declared after the image: destroyed first, it ends painting before the image goes.
  mutable QPainter painter_;
  QPen qpen_;
  QBrush brush_;       // the pen's colour, for dots
  TPen applied_pen_;   // the TPen that qpen_ and brush_ were made from
  QPainterPath path_;  // reused by arcs and dots, to keep its storage
};

/// A TColor as a Qt colour.
QColor ToQColor(TColor color);
