#include "QtCanvas.h"

#include <QLineF>
#include <QRectF>
#include <cmath>

namespace {

// Integer surface coordinates name pixels; their centres are half a pixel in.
QPointF Centre(std::int32_t x, std::int32_t y) { return QPointF(x + 0.5, y + 0.5); }
QPointF Centre(TPoint p) { return Centre(p.X, p.Y); }

QPen MakePen(TPen pen) {
  // Width 0 is one pixel like width 1, but a surface pixel rather than a cosmetic device pixel.
  const qreal width = pen.Width < 1 ? 1 : pen.Width;
  return QPen(ToQColor(pen.Color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace

QColor ToQColor(TColor color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

TBitmapCanvas::TBitmapCanvas(int width, int height, qreal devicePixelRatio)
    : image_(static_cast<int>(std::ceil(width * devicePixelRatio)),
             static_cast<int>(std::ceil(height * devicePixelRatio)), QImage::Format_RGB32),
      qpen_(MakePen(Pen)),
      brush_(ToQColor(Pen.Color)),
      applied_pen_(Pen) {
  image_.setDevicePixelRatio(devicePixelRatio);
  image_.fill(Qt::white);
}

const QImage& TBitmapCanvas::Image() const {
  // A painter that stays open writes into pixels that a copy of the image may share; closing it
  // makes the next painter detach from any such copy first.
  if (painter_.isActive()) painter_.end();
  return image_;
}

void TBitmapCanvas::SetAntialiasing(bool on) {
  antialiasing_ = on;
  if (painter_.isActive()) painter_.setRenderHint(QPainter::Antialiasing, on);
}

QPainter& TBitmapCanvas::Painter() {
  if (!painter_.isActive()) {
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing, antialiasing_);
    painter_.setBrush(Qt::white);
    painter_.setPen(qpen_);
  }
  if (Pen != applied_pen_) {
    if (Pen.Color != applied_pen_.Color) brush_ = QBrush(ToQColor(Pen.Color));
    qpen_ = MakePen(Pen);
    applied_pen_ = Pen;
    painter_.setPen(qpen_);
  }
  return painter_;
}

void TBitmapCanvas::DoFillRect(const TRect& rect) {
  // A rectangle whose right or bottom edge lies before its left or top holds no pixels; a QRect
  // of negative size would be painted from the other side.
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  // Corners rather than a size: Right - Left may not fit in an int.
  Painter().fillRect(QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1)),
                     Qt::white);
}

void TBitmapCanvas::DoLineTo(TPoint from, TPoint to) {
  QPainter& p = Painter();
  if (from == to) {
    Dot(from);
  } else {
    p.drawLine(QLineF(Centre(from), Centre(to)));
  }
}

void TBitmapCanvas::Dot(TPoint at) {
  QPainter& p = Painter();
  if (Pen.Width <= 1) {
    p.drawPoint(Centre(at));
    return;
  }
  // A zero-length line paints nothing in Qt, and an aliased round-cap point comes out lopsided;
  // a filled circle is the dot in both modes.
  QPointF centre = Centre(at);
  if (!antialiasing_ && image_.devicePixelRatio() == 1 && Pen.Width % 2 == 0) {
    // Aliased fills take the pixels whose centres lie inside: an even number of them across a
    // circle centred on a pixel corner, an odd number across one centred on a pixel.
    centre += QPointF(0.5, 0.5);
  }
  const qreal r = Pen.Width / 2.0;
  path_.clear();
  path_.addEllipse(centre, r, r);
  p.fillPath(path_, brush_);
}

void TBitmapCanvas::DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  Painter().drawEllipse(QRectF(Centre(x1, y1), Centre(x2, y2)).normalized());
}

TPoint TBitmapCanvas::DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                                 float startAngle, float sweepAngle) {
  QPainter& p = Painter();
  const QPointF centre = Centre(x, y);
  if (radius == 0) {
    // The arc shrinks to its centre: only the line to it is left.
    if (from == TPoint{x, y}) {
      p.drawPoint(centre);
    } else {
      p.drawLine(QLineF(Centre(from), centre));
    }
    return TPoint{x, y};
  }
  const qreal r = radius;
  // arcTo draws the line from the current point to the arc's first point itself. It clamps
  // sweeps beyond a full turn, which draws the same circle; the end point is computed apart.
  path_.clear();
  path_.moveTo(Centre(from));
  path_.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), startAngle, sweepAngle);
  p.strokePath(path_, qpen_);
  return AngleArcEnd(x, y, radius, startAngle, sweepAngle);
}
