#include "QtCanvas.h"

#include <QLineF>
#include <QRectF>
#include <QTransform>
#include <algorithm>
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

// Dots up to this width are stamped from a sprite; wider ones are filled where they are.
constexpr std::int32_t MaxSpriteWidth = 64;
// Enough for the few pen widths and colours that one scene uses.
constexpr std::size_t MaxPens = 16;
// How far the chords that stand for an arc or a round end may stray inside the circle, in
// pixels: finer than Qt's own flattening of curves, so that they paint what a curve did.
constexpr long double ArcTolerance = 1.0L / 16;
// Chords along one arc: enough for a full turn of radius 13000 at ArcTolerance.
constexpr std::size_t MaxArcChords = 1024;
// Chords around one round end: enough for pens up to 6000 pixels wide.
constexpr std::size_t MaxEndChords = 256;
// The radius of the one circle path that every filled circle is scaled from. Qt flattens a curve
// by a measure that changes below a pixel, so the path is made big enough that its pieces are
// judged as those of a circle drawn in place would be, up to this radius.
constexpr qreal CircleRadius = 65536;
constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double Degree = Pi / 180;

// The number of chords that follow a circle of that radius over that sweep (radians) to within
// ArcTolerance, at least one; 0 where that would be more than `most`.
std::size_t Chords(long double radius, long double sweep, std::size_t most) {
  // A chord through angle a falls short of the circle by r (1 - cos(a / 2)) at its middle.
  const long double widest = 2 * std::acos(1 - std::min(ArcTolerance / radius, 1.0L));
  const long double chords = std::ceil(std::fabs(sweep) / widest);
  if (!(chords <= most)) return 0;
  return std::max<std::size_t>(1, static_cast<std::size_t>(chords));
}

// Writes the ends of `chords` equal chords of the circle of that radius about (cx, cy), from
// angle `from` through `sweep` (radians, counterclockwise on the screen); the first and last
// point only if `ends`. Returns the place after the last point written.
QPointF* CirclePoints(QPointF* out, long double cx, long double cy, long double radius,
                      long double from, long double sweep, std::size_t chords, bool ends) {
  // Turning one vector by a fixed step keeps to two sines and cosines per call; in long double
  // the error after a thousand steps stays below a millionth of a pixel on any radius.
  const long double step = sweep / static_cast<long double>(chords);
  const long double cosStep = std::cos(step);
  const long double sinStep = std::sin(step);
  long double c = std::cos(from);
  long double s = std::sin(from);
  for (std::size_t k = 0; k <= chords; ++k) {
    if (ends || (k != 0 && k != chords)) {
      *out++ = QPointF(static_cast<qreal>(cx + radius * c), static_cast<qreal>(cy - radius * s));
    }
    const long double turned = c * cosStep - s * sinStep;
    s = s * cosStep + c * sinStep;
    c = turned;
  }
  return out;
}

}  // namespace

QColor ToQColor(TColor color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

TBitmapCanvas::TBitmapCanvas(int width, int height, qreal devicePixelRatio)
    : image_(static_cast<int>(std::ceil(width * devicePixelRatio)),
             static_cast<int>(std::ceil(height * devicePixelRatio)), QImage::Format_RGB32),
      sprites_usable_(devicePixelRatio == 1),
      white_(Qt::white),
      applied_pen_(Pen),
      arc_points_(2 * MaxArcChords + 4 * MaxEndChords + 4) {
  image_.setDevicePixelRatio(devicePixelRatio);
  image_.fill(Qt::white);
  circle_.addEllipse(QPointF(0, 0), CircleRadius, CircleRadius);
  tools_.reserve(MaxPens);
  tools_.push_back(MakeTools());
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
  for (TPenTools& t : tools_) t.sprite = QImage();
  if (painter_.isActive()) painter_.setRenderHint(QPainter::Antialiasing, on);
}

bool TBitmapCanvas::SpriteDots() const {
  return sprites_usable_ && Pen.Width > 1 && Pen.Width <= MaxSpriteWidth;
}

TBitmapCanvas::TPenTools TBitmapCanvas::MakeTools() const {
  TPenTools tools{Pen, MakePen(Pen, Qt::RoundCap), QPen(), QBrush(ToQColor(Pen.Color)), QImage()};
  // Lines whose round ends are stamped from the sprite are drawn with flat ends.
  tools.line = SpriteDots() ? MakePen(Pen, Qt::FlatCap) : tools.round;
  return tools;
}

QPainter& TBitmapCanvas::Painter() {
  if (!painter_.isActive()) {
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing, antialiasing_);
    painter_.setBrush(white_);
    painter_.setPen(Tools().line);
  }
  if (Pen != applied_pen_) {
    // Handing the painter a pen it has seen shares it; making or changing one allocates.
    const auto known = std::find_if(tools_.begin(), tools_.end(),
                                    [this](const TPenTools& t) { return t.pen == Pen; });
    if (known != tools_.end()) {
      current_ = static_cast<std::size_t>(known - tools_.begin());
    } else {
      if (tools_.size() >= MaxPens) tools_.clear();
      tools_.push_back(MakeTools());
      current_ = tools_.size() - 1;
    }
    applied_pen_ = Pen;
    painter_.setPen(Tools().line);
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
  TPenTools& tools = Tools();
  if (!tools.sprite.isNull()) return tools.sprite;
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
  p.fillPath(disc, tools.brush);
  p.end();
  tools.sprite = std::move(image);
  return tools.sprite;
}

void TBitmapCanvas::FillCircle(QPointF centre, qreal radius, const QBrush& brush) {
  // A painter path keeps what it is filled from until it changes, so one circle, scaled and moved
  // into place, fills every circle without building anything new.
  const qreal k = radius / CircleRadius;
  painter_.setTransform(QTransform(k, 0, 0, k, centre.x(), centre.y()));
  painter_.fillPath(circle_, brush);
  painter_.resetTransform();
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
    FillCircle(DotCentre(Centre(at)), Pen.Width / 2.0, Tools().brush);
  }
}

void TBitmapCanvas::DoFillRect(const TRect& rect) {
  // A rectangle whose right or bottom edge lies before its left or top holds no pixels; a QRect
  // of negative size would be painted from the other side.
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  // Corners rather than a size: Right - Left may not fit in an int.
  Painter().fillRect(QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1)),
                     white_);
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
    FillCircle(centre, r + h, Tools().brush);
    if (r > h) FillCircle(centre, r - h, white_);
    return;
  }
  p.drawEllipse(box);
}

bool TBitmapCanvas::FillArc(QPointF from, long double cx, long double cy, long double radius,
                            long double first, long double sweep) {
  // The stroke's outline as one polygon: Qt strokes a polyline with a wedge through every vertex
  // on the inner side, and filling those costs many times what the curve did. The pen is wider
  // than one pixel and half its width less than the radius, so the inner edge is a circle too.
  const long double h = Pen.Width / 2.0L;
  const std::size_t chords = Chords(radius + h, sweep, MaxArcChords);
  const std::size_t endChords = Chords(h, Pi, MaxEndChords);
  if (chords == 0 || endChords == 0) return false;
  const long double turn = sweep < 0 ? -Pi : Pi;  // round ends turn the way the arc does
  const long double last = first + sweep;
  const long double startX = cx + radius * std::cos(first);
  const long double startY = cy - radius * std::sin(first);
  const long double endX = cx + radius * std::cos(last);
  const long double endY = cy - radius * std::sin(last);
  QPointF* const begin = arc_points_.data();
  QPointF* out = begin;
  // Out along the outer edge, round the end, back along the inner edge and round the start.
  out = CirclePoints(out, cx, cy, radius + h, first, sweep, chords, true);
  out = CirclePoints(out, endX, endY, h, last, turn, endChords, false);
  out = CirclePoints(out, cx, cy, radius - h, last, -sweep, chords, true);
  out = CirclePoints(out, startX, startY, h, first + turn, turn, endChords, false);
  const QPointF start(static_cast<qreal>(startX), static_cast<qreal>(startY));
  if (from != start) {
    // The line from the current point is a second loop of the same polygon, wound the same way,
    // so that the two fill as one shape under the winding rule: drawn apart, their soft edges
    // would double where they overlap. The first loop's start is repeated, and the polygon's
    // closing edge runs back over the edge that led to the second loop.
    *out++ = *begin;
    const long double dx = startX - from.x();
    const long double dy = startY - from.y();
    const long double along = std::atan2(-dy, dx);
    const QPointF* const loop = out;
    out = CirclePoints(out, from.x(), from.y(), h, along + turn / 2, turn, endChords, true);
    out = CirclePoints(out, startX, startY, h, along - turn / 2, turn, endChords, true);
    *out++ = *loop;
  }
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(Tools().brush);
  painter_.drawPolygon(begin, static_cast<int>(out - begin), Qt::WindingFill);
  painter_.setBrush(white_);
  painter_.setPen(Tools().line);
  return true;
}

bool TBitmapCanvas::StrokeArc(QPointF from, long double cx, long double cy, long double radius,
                              long double first, long double sweep) {
  const std::size_t chords = Chords(radius, sweep, MaxArcChords);
  if (chords == 0) return false;
  QPointF* const begin = arc_points_.data();
  *begin = from;
  QPointF* const end = CirclePoints(begin + 1, cx, cy, radius, first, sweep, chords, true);
  // The arc's first point may be the current point itself, and an arc of no sweep is that point
  // alone.
  const QPointF* const kept = std::unique(begin, end);
  if (kept - begin > 1) {
    painter_.setPen(Tools().round);
    painter_.drawPolyline(begin, static_cast<int>(kept - begin));
    painter_.setPen(Tools().line);
  }
  return true;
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
  // The arc's true end lies between pixel centres, so its round end is the pen's, not a dot.
  // Sweeps beyond a full turn draw the same circle; the end point is computed apart.
  bool drawn = false;
  if (std::isfinite(startAngle) && std::isfinite(sweepAngle)) {
    const long double first = startAngle * Degree;
    const long double sweep =
        std::clamp(static_cast<long double>(sweepAngle), -360.0L, 360.0L) * Degree;
    const long double r = radius;
    drawn = Pen.Width > 1 && Pen.Width / 2.0L < r && sweep != 0
                ? FillArc(Centre(from), centre.x(), centre.y(), r, first, sweep)
                : StrokeArc(Centre(from), centre.x(), centre.y(), r, first, sweep);
  }
  if (!drawn) {
    // Too long and too curved for the point buffer: a curve, at the cost of building a path.
    // The line from the current point to the arc's first point is arcTo's own.
    const qreal side = 2.0 * radius;
    QPainterPath path;
    path.moveTo(Centre(from));
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, side, side), startAngle,
               sweepAngle);
    p.strokePath(path, Tools().round);
  }
  return AngleArcEnd(x, y, radius, startAngle, sweepAngle);
}
