// The raster canvas: TCanvas painting with QPainter into a retained QImage.
#pragma once

#include <QImage>

#include "Graphics.h"

/// A canvas over a bitmap of width x height surface pixels. With a device pixel ratio above 1 the
/// image holds that many device pixels per surface pixel, so strokes stay crisp on dense screens,
/// while every coordinate handed to the canvas stays in surface pixels.
class TBitmapCanvas : public TCanvas {
 public:
  TBitmapCanvas(int width, int height, qreal devicePixelRatio = 1.0);

  /// The bitmap the canvas paints into.
  const QImage& Image() const { return image_; }

  /// Whether edges are antialiased.
  void SetAntialiasing(bool on) { antialiasing_ = on; }
  bool Antialiasing() const { return antialiasing_; }

 protected:
  void DoFillRect(const TRect& rect) override;
  void DoLineTo(TPoint from, TPoint to) override;
  void DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  TPoint DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                    float startAngle, float sweepAngle) override;

 private:
  QImage image_;
  bool antialiasing_ = true;
};

/// A TColor as a Qt colour.
QColor ToQColor(TColor color);
