#include "QtCanvas.h"

#include <QLineF>
#include <QRectF>
#include <cmath>

namespace {

// Integer surface coordinates name pixels; their centres are half a pixel in.
QPointF Centre(std::int32_t x, std::int32_t y) { return QPointF(x + 0.5, y + 0.5); }
QPointF Centre(TPoint p) { return Centre(p.X, p.Y); }

// Width 0 is one pixel like width 1, but a surface pixel rather than a cosmetic device pixel.
QPen MakePen(TPen pen, Qt::PenCapStyle cap) {
  const qreal width = pen.Width < 1 ? 1 : pen.Width;
  return QPen(ToQColor(pen.Color), width, Qt::SolidLine, cap, Qt::RoundJoin);
}

// Dots up to this width come from the sprite cache; wider ones are filled where they are.
constexpr std::int32_t MaxSpriteWidth = 64;
// Enough for the few pen widths and colours that one scene uses.
constexpr std::size_t MaxSprites = 16;

}  // namespace

QColor ToQColor(TColor color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

TBitmapCanvas::TBitmapCanvas(int width, int height, qreal devicePixelRatio)
    : image_(static_cast<int>(std::ceil(width * devicePixelRatio)),
             static_cast<int>(std::ceil(height * devicePixelRatio)), QImage::Format_RGB32),
      sprites_usable_(devicePixelRatio == 1),
      round_pen_(MakePen(Pen, Qt::RoundCap)),
      line_pen_(round_pen_),
      brush_(ToQColor(Pen.Color)),
      white_(Qt::white),
      applied_pen_(Pen) {
  image_.setDevicePixelRatio(devicePixelRatio);
  image_.fill(Qt::white);
}

const QImage& TBitmapCanvas::Image() const {
  // Qt copies an image pixel by pixel while a painter is open on it; ended, a copy taken for
  // the screen shares the pixels, and the next drawing call detaches from it first.
  if (painter_.isActive()) painter_.end();
  return image_;
}

void TBitmapCanvas::SetAntialiasing(bool on) {
  if (on == antialiasing_) return;
  antialiasing_ = on;
  sprites_.clear();
  if (painter_.isActive()) painter_.setRenderHint(QPainter::Antialiasing, on);
}

bool TBitmapCanvas::SpriteDots() const {
  return sprites_usable_ && Pen.Width > 1 && Pen.Width <= MaxSpriteWidth;
}

QPainter& TBitmapCanvas::Painter() {
  if (!painter_.isActive()) {
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing, antialiasing_);
    painter_.setBrush(white_);
    painter_.setPen(line_pen_);
  }
  if (Pen != applied_pen_) {
    if (Pen.Color != applied_pen_.Color) brush_ = QBrush(ToQColor(Pen.Color));
    round_pen_ = MakePen(Pen, Qt::RoundCap);
    // Lines whose round ends are stamped from the sprite cache are drawn with flat ends.
    line_pen_ = SpriteDots() ? MakePen(Pen, Qt::FlatCap) : round_pen_;
    applied_pen_ = Pen;
    painter_.setPen(line_pen_);
  }
  return painter_;
}

QPointF TBitmapCanvas::DotCentre(QPointF pixelCentre) const {
  // Aliased fills take the pixels whose centres lie inside: an even number of them across a
  // circle centred on a pixel corner, an odd number across one centred on a pixel.
  if (!antialiasing_ && image_.devicePixelRatio() == 1 && Pen.Width % 2 == 0) {
    return pixelCentre + QPointF(0.5, 0.5);
  }
  return pixelCentre;
}

const QImage& TBitmapCanvas::Sprite() {
  for (const TDotSprite& s : sprites_) {
    if (s.pen == Pen) return s.image;
  }
  if (sprites_.size() >= MaxSprites) sprites_.clear();
  // The dot's pixel sits at (offset, offset) in a square of side Width + 3, with room for
  // antialiased edges.
  const int offset = Pen.Width / 2 + 1;
  QImage image(Pen.Width + 3, Pen.Width + 3, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, antialiasing_);
  QPainterPath disc;
  const qreal r = Pen.Width / 2.0;
  disc.addEllipse(DotCentre(Centre(offset, offset)), r, r);
  p.fillPath(disc, brush_);
  p.end();
  sprites_.push_back(TDotSprite{Pen, std::move(image)});
  return sprites_.back().image;
}

void TBitmapCanvas::Dot(TPoint at) {
  QPainter& p = Painter();
  if (Pen.Width <= 1) {
    p.drawPoint(Centre(at));
  } else if (SpriteDots()) {
    // Rasterising a small circle costs many times a blit of one drawn before. Worked out in 64
    // bits, since a point near the int range's ends would overflow; such dots lie off the image.
    const std::int64_t offset = Pen.Width / 2 + 1;
    const std::int64_t left = at.X - offset;
    const std::int64_t top = at.Y - offset;
    const std::int64_t side = Pen.Width + 3;
    if (left + side <= 0 || top + side <= 0 || left >= image_.width() || top >= image_.height()) {
      return;
    }
    p.drawImage(QPoint(static_cast<int>(left), static_cast<int>(top)), Sprite());
  } else {
    // A zero-length line paints nothing in Qt, and an aliased round-cap point comes out lopsided;
    // a filled circle is the dot.
    const qreal r = Pen.Width / 2.0;
    path_.clear();
    path_.addEllipse(DotCentre(Centre(at)), r, r);
    p.fillPath(path_, brush_);
  }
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
    return;
  }
  p.drawLine(QLineF(Centre(from), Centre(to)));
  if (SpriteDots()) {
    // The round ends: a dot of the pen's width on each end point, over the flat-ended line.
    Dot(from);
    Dot(to);
  }
}

void TBitmapCanvas::DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  QPainter& p = Painter();
  const QRectF box = QRectF(Centre(x1, y1), Centre(x2, y2)).normalized();
  if (Pen.Width > 1 && box.width() == box.height()) {
    // The outline of a circle, centred on it, is the ring between two circles: filling the outer
    // one with the pen's colour and the inner one with the brush costs a fraction of a stroke.
    const QPointF centre = box.center();
    const qreal r = box.width() / 2;
    const qreal h = Pen.Width / 2.0;
    path_.clear();
    path_.addEllipse(centre, r + h, r + h);
    p.fillPath(path_, brush_);
    if (r > h) {
      path_.clear();
      path_.addEllipse(centre, r - h, r - h);
      p.fillPath(path_, white_);
    }
    return;
  }
  p.drawEllipse(box);
}

TPoint TBitmapCanvas::DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                                 float startAngle, float sweepAngle) {
  QPainter& p = Painter();
  const QPointF centre = Centre(x, y);
  if (radius == 0) {
    // The arc shrinks to its centre: only the line to it is left.
    DoLineTo(from, TPoint{x, y});
    return TPoint{x, y};
  }
  const qreal r = radius;
  // arcTo draws the line from the current point to the arc's first point itself. It clamps
  // sweeps beyond a full turn, which draws the same circle; the end point is computed apart.
  // The arc's true end lies between pixel centres, so its round end is the pen's, not a dot.
  path_.clear();
  path_.moveTo(Centre(from));
  path_.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), startAngle, sweepAngle);
  p.strokePath(path_, round_pen_);
  return AngleArcEnd(x, y, radius, startAngle, sweepAngle);
}
