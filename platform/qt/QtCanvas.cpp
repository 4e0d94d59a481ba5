#include "QtCanvas.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Integer surface coordinates name pixels; their centres are half a pixel in.
QPointF Centre(TPoint p) { return QPointF(p.X + 0.5, p.Y + 0.5); }

}  // namespace

QColor ToQColor(TColor color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

TBitmapCanvas::TBitmapCanvas(int width, int height, qreal devicePixelRatio)
    : image_(static_cast<int>(std::ceil(width * devicePixelRatio)),
             static_cast<int>(std::ceil(height * devicePixelRatio)), QImage::Format_RGB32) {
  image_.setDevicePixelRatio(devicePixelRatio);
  image_.fill(Qt::white);
}

void TBitmapCanvas::DoFillRect(const TRect& rect) {
  QPainter p(&image_);
  p.fillRect(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top), Qt::white);
}

void TBitmapCanvas::DoLineTo(TPoint from, TPoint to) {
  QPainter p(&image_);
  p.setRenderHint(QPainter::Antialiasing, antialiasing_);
  p.setPen(QPen(ToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (from == to) {
    p.drawPoint(Centre(from));
  } else {
    p.drawLine(Centre(from), Centre(to));
  }
}

void TBitmapCanvas::DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  QPainter p(&image_);
  p.setRenderHint(QPainter::Antialiasing, antialiasing_);
  p.setPen(QPen(ToQColor(Pen.Color), Pen.Width));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized());
}

TPoint TBitmapCanvas::DoAngleArc(TPoint from, std::int32_t x, std::int32_t y,
                                 std::uint32_t radius, float startAngle, float sweepAngle) {
  const double r = radius;
  const double s = startAngle * M_PI / 180.0;
  const double e = (startAngle + sweepAngle) * M_PI / 180.0;
  QPainterPath path(Centre(from));
  const QRectF box(x + 0.5 - r, y + 0.5 - r, 2 * r, 2 * r);
  path.lineTo(x + 0.5 + r * std::cos(s), y + 0.5 - r * std::sin(s));
  path.arcTo(box, startAngle, sweepAngle);
  QPainter p(&image_);
  p.setRenderHint(QPainter::Antialiasing, antialiasing_);
  p.setPen(QPen(ToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  return TPoint{static_cast<std::int32_t>(std::lrint(x + r * std::cos(e))),
                static_cast<std::int32_t>(std::lrint(y - r * std::sin(e)))};
}
