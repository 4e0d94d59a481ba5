// Sections, in order:
//   1. Pixel centres, pens and limits
//   2. The image: construction, Finish, the device pixel ratio, antialiasing
//   3. Open, the one way into the painter, and the pens' tools
//   4. Dots: where they lie on the device, their sprites, filled circles
//   5. The verbs: FillRect, LineTo, Ellipse
//   6. Arcs: the filled outline, the stroked polyline, AngleArc
//   7. The partial repaint: keeping a frame's calls, their boxes, painting what differs
// The chords that stand for arcs and round ends are worked out in ArcGeometry, free of Qt.
#include "QtCanvas.h"

#include <QLineF>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ArcGeometry.h"
#include "Numeric.h"

// 1. Pixel centres, pens and limits ------------------------------------------------------------

namespace {

// Integer surface coordinates name pixels; their centres are half a pixel in.
QPointF Centre(std::int32_t x, std::int32_t y) { return QPointF(x + 0.5, y + 0.5); }
QPointF Centre(TPoint p) { return Centre(p.X, p.Y); }

// Width 0 is one pixel like width 1, but a surface pixel rather than a cosmetic device pixel.
QPen MakePen(TPen pen, Qt::PenCapStyle cap) {
  const qreal width = pen.Width < 1 ? 1 : pen.Width;
  return QPen(ToQColor(pen.Color), width, Qt::SolidLine, cap, Qt::RoundJoin);
}

// Dots up to this width in surface pixels are stamped from a sprite; wider ones are filled where
// they are.
constexpr std::int32_t kMaxSpriteWidth = 64;
// Enough for the few pen widths and colours that one scene uses.
constexpr std::size_t kMaxPens = 16;
// Chords along one arc: enough for a full turn of radius 13000 device pixels at kArcTolerance.
constexpr std::size_t kMaxArcChords = 1024;
// Chords around one round end: enough for pens up to 6000 device pixels wide.
constexpr std::size_t kMaxEndChords = 256;
// The radius of the one circle path that every filled circle is scaled from. Qt flattens a curve
// by a measure that changes below a pixel, so the path is made big enough that its pieces are
// judged as those of a circle drawn in place would be, up to this radius.
constexpr qreal kCircleRadius = 65536;
constexpr long double kDegree = Pi / 180;
// Calls kept of one frame: the start-up scene has some thirty, a chain of 255 links some 520.
constexpr std::size_t kMaxCalls = 1024;

// Whether a dot's centre, (x + 1/2) r device pixels in, sits in one of at most two places within a
// device pixel, one for even x and one for odd: so for ratios of whole halves.
bool SpritesUsable(qreal ratio) { return ratio > 0 && 2 * ratio == std::floor(2 * ratio); }

}  // namespace

QColor ToQColor(TColor color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// 2. The image -----------------------------------------------------------------------------------

TBitmapCanvas::TBitmapCanvas(int width, int height, qreal devicePixelRatio)
    : width_(width),
      height_(height),
      ratio_(devicePixelRatio),
      image_(static_cast<int>(std::ceil(width * devicePixelRatio)),
             static_cast<int>(std::ceil(height * devicePixelRatio)), QImage::Format_RGB32),
      sprites_usable_(SpritesUsable(devicePixelRatio)),
      phases_differ_(devicePixelRatio != std::floor(devicePixelRatio)),
      white_(Qt::white),
      applied_pen_(Pen),
      arc_points_(2 * kMaxArcChords + 4 * kMaxEndChords + 4) {
  image_.setDevicePixelRatio(devicePixelRatio);
  image_.fill(Qt::white);
  circle_.addEllipse(QPointF(0, 0), kCircleRadius, kCircleRadius);
  tools_.reserve(kMaxPens);
  frame_.reserve(kMaxCalls);
  shown_.reserve(kMaxCalls);
  ResetTools();
}

const QImage& TBitmapCanvas::Finish() {
  if (frame_state_ == TFrame::kKept) {
    PaintKept();
  } else if (frame_state_ == TFrame::kPainted) {
    damage_.Add(image_.rect());
  }
  frame_state_ = TFrame::kIdle;
  // Qt copies an image pixel by pixel while a painter is open on it; ended, a copy taken for
  // the screen shares the pixels, and the next drawing call detaches from it first.
  if (painter_.isActive()) painter_.end();
  return image_;
}

TDamage TBitmapCanvas::TakeDamage() {
  Finish();
  TDamage surface;
  for (std::size_t k = 0; k < damage_.Count(); ++k) {
    const QRect& device = damage_[k];
    // Outwards to whole surface pixels, which hold every device pixel of the box.
    const auto left = static_cast<int>(std::floor(device.left() / ratio_));
    const auto top = static_cast<int>(std::floor(device.top() / ratio_));
    const auto right = static_cast<int>(std::ceil((device.right() + 1) / ratio_));
    const auto bottom = static_cast<int>(std::ceil((device.bottom() + 1) / ratio_));
    surface.Add(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
  }
  damage_ = TDamage();
  return surface;
}

void TBitmapCanvas::SetPartialRepaint(bool on) { partial_ = on; }

bool TBitmapCanvas::SetDevicePixelRatio(qreal ratio) {
  if (ratio == ratio_) return false;
  const QImage old = Finish();
  shown_valid_ = false;
  damage_ = TDamage();
  ratio_ = ratio;
  sprites_usable_ = SpritesUsable(ratio);
  phases_differ_ = ratio != std::floor(ratio);
  image_ = QImage(static_cast<int>(std::ceil(width_ * ratio)),
                  static_cast<int>(std::ceil(height_ * ratio)), QImage::Format_RGB32);
  image_.setDevicePixelRatio(ratio);
  image_.fill(Qt::white);
  {
    // Until the owner draws again, the old picture stands in, blurred rather than blank.
    QPainter p(&image_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, width_, height_), old);
  }
  ResetTools();
  damage_ = TDamage();
  damage_.Add(image_.rect());
  return true;
}

void TBitmapCanvas::SetAntialiasing(bool on) {
  if (on == antialiasing_) return;
  // A kept frame is painted as it would have been, before the setting changes; the next frame
  // differs from it everywhere.
  if (frame_state_ == TFrame::kKept) Finish();
  shown_valid_ = false;
  antialiasing_ = on;
  for (TPenTools& t : tools_) t.sprites = {};
  if (painter_.isActive()) painter_.setRenderHint(QPainter::Antialiasing, on);
  if (scratch_painter_.isActive()) scratch_painter_.setRenderHint(QPainter::Antialiasing, on);
}

// 3. Open and the pens' tools --------------------------------------------------------------------

void TBitmapCanvas::Begin(QPainter& painter, QImage& target) {
  painter.begin(&target);
  painter.setRenderHint(QPainter::Antialiasing, antialiasing_);
  painter.setBrush(white_);
  painter.setPen(tools_[current_].line);
}

void TBitmapCanvas::PaintOnScratch(bool on) {
  on_scratch_ = on;
  // The painter taken up may hold another pen than the current one.
  QPainter& painter = on ? scratch_painter_ : painter_;
  if (painter.isActive()) painter.setPen(tools_[current_].line);
}

TBitmapCanvas::TOpen TBitmapCanvas::Open() {
  QPainter& painter = on_scratch_ ? scratch_painter_ : painter_;
  if (!painter.isActive()) Begin(painter, on_scratch_ ? scratch_ : image_);
  if (Pen != applied_pen_) {
    // Handing the painter a pen it has seen shares it; making or changing one allocates.
    const auto known = std::find_if(tools_.begin(), tools_.end(),
                                    [this](const TPenTools& t) { return t.pen == Pen; });
    if (known != tools_.end()) {
      current_ = static_cast<std::size_t>(known - tools_.begin());
    } else {
      if (tools_.size() >= kMaxPens) tools_.clear();
      tools_.push_back(MakeTools());
      current_ = tools_.size() - 1;
    }
    applied_pen_ = Pen;
    painter.setPen(tools_[current_].line);
  }
  return TOpen(painter, tools_[current_]);
}

TBitmapCanvas::TPenTools TBitmapCanvas::MakeTools() const {
  TPenTools tools{Pen, MakePen(Pen, Qt::RoundCap), QPen(), QBrush(ToQColor(Pen.Color)), {}};
  // Lines whose round ends are stamped from the sprite are drawn with flat ends.
  tools.line = SpriteDots() ? MakePen(Pen, Qt::FlatCap) : tools.round;
  return tools;
}

void TBitmapCanvas::ResetTools() {
  if (painter_.isActive()) painter_.end();
  if (scratch_painter_.isActive()) scratch_painter_.end();
  tools_.clear();
  tools_.push_back(MakeTools());
  current_ = 0;
  applied_pen_ = Pen;
}

bool TBitmapCanvas::SpriteDots() const {
  return sprites_usable_ && Pen.Width > 1 && Pen.Width <= kMaxSpriteWidth;
}

// 4. Dots ----------------------------------------------------------------------------------------

QPointF TBitmapCanvas::DeviceDotCentre(TPoint at) const {
  const QPointF centre = Centre(at) * ratio_;
  const qreal diameter = Pen.Width * ratio_;
  // Aliased fills take the pixels whose centres lie inside: an even number of them across a
  // circle centred on a pixel corner, an odd number across one centred on a pixel. So a dot of a
  // whole number of device pixels moves to the nearest such place, halves up.
  if (antialiasing_ || diameter != std::floor(diameter)) return centre;
  const qreal place = static_cast<std::int64_t>(diameter) % 2 == 0 ? 0 : 0.5;
  return QPointF(std::floor(centre.x() - place + 0.5) + place,
                 std::floor(centre.y() - place + 0.5) + place);
}

std::size_t TBitmapCanvas::SpritePhase(TPoint at) const {
  if (!phases_differ_) return 0;
  return static_cast<std::size_t>((at.X & 1) * 2 + (at.Y & 1));
}

void TBitmapCanvas::MakeSprites(TPenTools& tools) const {
  // A dot whose centre is `offset` device pixels plus its place within a pixel from the sprite's
  // corner, in a square of side diameter + 3 with room for antialiased edges.
  const qreal diameter = Pen.Width * ratio_;
  const int offset = static_cast<int>(std::floor(diameter / 2)) + 1;
  const int side = static_cast<int>(std::ceil(diameter)) + 3;
  for (const TPoint at : {TPoint{0, 0}, TPoint{0, 1}, TPoint{1, 0}, TPoint{1, 1}}) {
    QImage& sprite = tools.sprites[SpritePhase(at)];
    if (!sprite.isNull()) continue;
    const QPointF device = Centre(at) * ratio_;
    const QPointF within =
        DeviceDotCentre(at) - QPointF(std::floor(device.x()), std::floor(device.y()));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, antialiasing_);
    QPainterPath disc;
    disc.addEllipse(QPointF(offset, offset) + within, diameter / 2, diameter / 2);
    p.fillPath(disc, tools.brush);
    p.end();
    sprite = std::move(image);
  }
}

void TBitmapCanvas::FillCircle(TOpen& open, QPointF centre, qreal radius, const QBrush& brush) {
  // A painter path keeps what it is filled from until it changes, so one circle, scaled and moved
  // into place, fills every circle without building anything new.
  const qreal k = radius / kCircleRadius;
  open.painter.setTransform(QTransform(k, 0, 0, k, centre.x(), centre.y()));
  open.painter.fillPath(circle_, brush);
  open.painter.resetTransform();
}

void TBitmapCanvas::Dot(TOpen& open, TPoint at) {
  QPainter& p = open.painter;
  if (Pen.Width <= 1) {
    p.drawPoint(Centre(at));
  } else if (SpriteDots()) {
    // Rasterising a small circle costs many times a blit of one drawn before. Worked out in 64
    // bits, since a point near the int range's ends would overflow; such dots lie off the image.
    const QPointF device = Centre(at) * ratio_;
    const std::int64_t offset = static_cast<std::int64_t>(std::floor(Pen.Width * ratio_ / 2)) + 1;
    const std::int64_t left = static_cast<std::int64_t>(std::floor(device.x())) - offset;
    const std::int64_t top = static_cast<std::int64_t>(std::floor(device.y())) - offset;
    const std::int64_t side = static_cast<std::int64_t>(std::ceil(Pen.Width * ratio_)) + 3;
    if (left + side <= 0 || top + side <= 0 || left >= image_.width() || top >= image_.height()) {
      return;
    }
    if (open.tools.sprites[0].isNull()) MakeSprites(open.tools);
    const QImage& sprite = open.tools.sprites[SpritePhase(at)];
    // The sprite is already at device resolution: the painter's scale to the device is undone
    // for the blit, so it lands pixel for pixel.
    if (ratio_ != 1) p.setTransform(QTransform::fromScale(1 / ratio_, 1 / ratio_));
    p.drawImage(QPoint(static_cast<int>(left), static_cast<int>(top)), sprite);
    if (ratio_ != 1) p.resetTransform();
  } else {
    // A zero-length line paints nothing in Qt, and an aliased round-cap point comes out lopsided;
    // a filled circle is the dot.
    FillCircle(open, DeviceDotCentre(at) / ratio_, Pen.Width / 2.0, open.tools.brush);
  }
}

// 5. The verbs -----------------------------------------------------------------------------------

void TBitmapCanvas::DoFillRect(const TRect& rect) {
  // The fill takes no pen, so a fill after another pen is the same call.
  if (!Keep(TCall{
          TCall::kFillRect, TPen{}, {}, rect.Left, rect.Top, rect.Right, rect.Bottom, 0, 0, {}})) {
    PaintFillRect(rect);
  }
}

void TBitmapCanvas::PaintFillRect(const TRect& rect) {
  // A rectangle whose right or bottom edge lies before its left or top holds no pixels; a QRect
  // of negative size would be painted from the other side.
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  // Corners rather than a size: Right - Left may not fit in an int.
  Open().painter.fillRect(
      QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1)), white_);
}

void TBitmapCanvas::DoLineTo(TPoint from, TPoint to) {
  if (!Keep(TCall{TCall::kLineTo, Pen, from, to.X, to.Y, 0, 0, 0, 0, {}})) PaintLineTo(from, to);
}

void TBitmapCanvas::PaintLineTo(TPoint from, TPoint to) {
  TOpen open = Open();
  if (from == to) {
    Dot(open, from);
    return;
  }
  open.painter.drawLine(QLineF(Centre(from), Centre(to)));
  if (SpriteDots()) {
    // The round ends: a dot of the pen's width on each end point, over the flat-ended line.
    Dot(open, from);
    Dot(open, to);
  }
}

void TBitmapCanvas::DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (!Keep(TCall{TCall::kEllipse, Pen, {}, x1, y1, x2, y2, 0, 0, {}})) {
    PaintEllipse(x1, y1, x2, y2);
  }
}

void TBitmapCanvas::PaintEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                 std::int32_t y2) {
  TOpen open = Open();
  const QRectF box = QRectF(Centre(x1, y1), Centre(x2, y2)).normalized();
  if (Pen.Width > 1 && box.width() == box.height()) {
    // The outline of a circle, centred on it, is the ring between two circles: filling the outer
    // one with the pen's colour and the inner one with the brush costs a fraction of a stroke.
    const QPointF centre = box.center();
    const qreal r = box.width() / 2;
    const qreal h = Pen.Width / 2.0;
    FillCircle(open, centre, r + h, open.tools.brush);
    if (r > h) FillCircle(open, centre, r - h, white_);
    return;
  }
  open.painter.drawEllipse(box);
}

// 6. Arcs ----------------------------------------------------------------------------------------

bool TBitmapCanvas::FillArc(TOpen& open, QPointF from, long double cx, long double cy,
                            long double radius, long double first, long double sweep) {
  // The stroke's outline as one polygon: Qt strokes a polyline with a wedge through every vertex
  // on the inner side, and filling those costs many times what the curve did. The pen is wider
  // than one pixel and half its width less than the radius, so the inner edge is a circle too.
  // The chords keep to the tolerance in device pixels.
  const long double h = Pen.Width / 2.0L;
  const long double ratio = ratio_;
  const std::size_t chords = Chords((radius + h) * ratio, sweep, kMaxArcChords);
  const std::size_t endChords = Chords(h * ratio, Pi, kMaxEndChords);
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
  QPainter& p = open.painter;
  p.setPen(Qt::NoPen);
  p.setBrush(open.tools.brush);
  p.drawPolygon(begin, static_cast<int>(out - begin), Qt::WindingFill);
  p.setBrush(white_);
  p.setPen(open.tools.line);
  return true;
}

bool TBitmapCanvas::StrokeArc(TOpen& open, QPointF from, long double cx, long double cy,
                              long double radius, long double first, long double sweep) {
  const std::size_t chords =
      Chords(radius * static_cast<long double>(ratio_), sweep, kMaxArcChords);
  if (chords == 0) return false;
  QPointF* const begin = arc_points_.data();
  *begin = from;
  QPointF* const end = CirclePoints(begin + 1, cx, cy, radius, first, sweep, chords, true);
  // The arc's first point may be the current point itself, and an arc of no sweep is that point
  // alone.
  const QPointF* const kept = std::unique(begin, end);
  if (kept - begin > 1) {
    open.painter.setPen(open.tools.round);
    open.painter.drawPolyline(begin, static_cast<int>(kept - begin));
    open.painter.setPen(open.tools.line);
  }
  return true;
}

TPoint TBitmapCanvas::DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                                 float startAngle, float sweepAngle) {
  if (radius == 0) {
    // The arc shrinks to its centre: only the line to it is left.
    DoLineTo(from, TPoint{x, y});
    return TPoint{x, y};
  }
  // The kept call holds the radius's bits in an int (C++20 converts both ways modulo 2^32).
  if (!Keep(TCall{TCall::kAngleArc,
                  Pen,
                  from,
                  x,
                  y,
                  static_cast<std::int32_t>(radius),
                  0,
                  startAngle,
                  sweepAngle,
                  {}})) {
    PaintAngleArc(from, x, y, radius, startAngle, sweepAngle);
  }
  return AngleArcEnd(x, y, radius, startAngle, sweepAngle);
}

void TBitmapCanvas::PaintAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                                  float startAngle, float sweepAngle) {
  TOpen open = Open();
  const QPointF centre = Centre(x, y);
  // The arc's true end lies between pixel centres, so its round end is the pen's, not a dot.
  // Sweeps beyond a full turn draw the same circle; the end point is computed apart.
  bool drawn = false;
  if (std::isfinite(startAngle) && std::isfinite(sweepAngle)) {
    const long double first = startAngle * kDegree;
    const long double sweep =
        std::clamp(static_cast<long double>(sweepAngle), -360.0L, 360.0L) * kDegree;
    const long double r = radius;
    drawn = Pen.Width > 1 && Pen.Width / 2.0L < r && sweep != 0
                ? FillArc(open, Centre(from), centre.x(), centre.y(), r, first, sweep)
                : StrokeArc(open, Centre(from), centre.x(), centre.y(), r, first, sweep);
  }
  if (!drawn) {
    // Too long and too curved for the point buffer: a curve, at the cost of building a path.
    // The line from the current point to the arc's first point is arcTo's own.
    const qreal side = 2.0 * radius;
    QPainterPath path;
    path.moveTo(Centre(from));
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, side, side), startAngle,
               sweepAngle);
    open.painter.strokePath(path, open.tools.round);
  }
}

// 7. The partial repaint -------------------------------------------------------------------------

bool TBitmapCanvas::TCall::Same(const TCall& o) const {
  return verb == o.verb && pen == o.pen && from == o.from && a == o.a && b == o.b && c == o.c &&
         d == o.d && std::bit_cast<std::uint32_t>(start) == std::bit_cast<std::uint32_t>(o.start) &&
         std::bit_cast<std::uint32_t>(sweep) == std::bit_cast<std::uint32_t>(o.sweep);
}

bool TBitmapCanvas::Keep(TCall call) {
  if (call.verb == TCall::kFillRect) {
    // A fill of every device pixel leaves nothing of what came before: the frame is a function of
    // its own calls from here, whatever was drawn or kept since the last Finish.
    const long double r = ratio_;
    if (call.a * r <= 0 && call.b * r <= 0 && call.c * r >= image_.width() &&
        call.d * r >= image_.height()) {
      frame_state_ = TFrame::kKept;
      frame_.clear();
    }
  }
  if (frame_state_ == TFrame::kIdle) {
    frame_state_ = TFrame::kPainted;
    shown_valid_ = false;
  }
  if (frame_state_ != TFrame::kKept) return false;
  if (frame_.size() == frame_.capacity()) {
    // The frame outgrows the room kept for it: what was kept is painted, and the rest of the
    // frame as it comes.
    const TPen pen = Pen;
    for (const TCall& kept : frame_) Replay(kept);
    Pen = pen;
    frame_.clear();
    frame_state_ = TFrame::kPainted;
    shown_valid_ = false;
    return false;
  }
  call.box = DeviceBox(call);
  frame_.push_back(call);
  return true;
}

QRect TBitmapCanvas::DeviceBox(const TCall& call) const {
  // Doubles: the box is widened by whole device pixels, so it needs none of the extended
  // precision that the geometry is drawn with, and this runs for every call of every frame.
  using Ext = double;
  // Surface coordinates of the pixel centres the call's geometry spans.
  Ext left = 0, top = 0, right = 0, bottom = 0;
  auto span = [&](Ext x, Ext y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  };
  auto first = [&](Ext x, Ext y) { left = right = x, top = bottom = y; };
  // Half the pen, and a surface pixel for the half-pixel centres and rounding.
  Ext margin = std::max(call.pen.Width, std::int32_t{1}) / 2.0 + 1;
  switch (call.verb) {
    case TCall::kFillRect:
      first(call.a, call.b);
      span(call.c, call.d);
      margin = 1;
      break;
    case TCall::kLineTo:
      first(call.from.X + 0.5, call.from.Y + 0.5);
      span(call.a + 0.5, call.b + 0.5);
      break;
    case TCall::kEllipse:
      first(call.a + 0.5, call.b + 0.5);
      span(call.c + 0.5, call.d + 0.5);
      break;
    case TCall::kAngleArc: {
      const Ext cx = call.a + 0.5, cy = call.b + 0.5, radius = static_cast<std::uint32_t>(call.c);
      first(call.from.X + 0.5, call.from.Y + 0.5);
      span(cx, cy);
      if (!std::isfinite(call.start) || !std::isfinite(call.sweep)) {
        // Qt's own path draws such an arc; the whole image may change.
        return image_.rect();
      }
      // The arc's ends and the points due left, up, right and down of the centre that it passes:
      // the chords that stand for it lie inside the circle, the curve of Qt's path a hair outside.
      const Ext s = call.start;
      const Ext e = s + std::clamp(static_cast<Ext>(call.sweep), -360.0, 360.0);
      const Ext lo = std::min(s, e), hi = std::max(s, e);
      span(cx + radius * std::cos(s * kDegree), cy - radius * std::sin(s * kDegree));
      span(cx + radius * std::cos(e * kDegree), cy - radius * std::sin(e * kDegree));
      static constexpr int kCos[] = {1, 0, -1, 0};
      static constexpr int kSin[] = {0, 1, 0, -1};
      const Ext kFirst = std::ceil(lo / 90), kLast = std::floor(hi / 90);
      for (Ext k = kFirst; k <= kLast && k < kFirst + 4; ++k) {
        const auto q = static_cast<std::size_t>(static_cast<std::int64_t>(std::fmod(k, 4) + 4) % 4);
        span(cx + radius * kCos[q], cy - radius * kSin[q]);
      }
      margin += radius / 512;
      break;
    }
  }
  // To device pixels, with three more for antialiased edges and the sprites' borders; clipped to
  // the image in floating point first, since the geometry may lie far beyond the int range.
  const Ext r = ratio_;
  const Ext w = image_.width(), h = image_.height();
  const Ext x0 = std::clamp(std::floor((left - margin) * r) - 3, -1.0, w + 1);
  const Ext y0 = std::clamp(std::floor((top - margin) * r) - 3, -1.0, h + 1);
  const Ext x1 = std::clamp(std::ceil((right + margin) * r) + 3, -1.0, w + 1);
  const Ext y1 = std::clamp(std::ceil((bottom + margin) * r) + 3, -1.0, h + 1);
  const QRect box(QPoint(static_cast<int>(x0), static_cast<int>(y0)),
                  QPoint(static_cast<int>(x1) - 1, static_cast<int>(y1) - 1));
  return box & image_.rect();
}

void TBitmapCanvas::Replay(const TCall& call) {
  Pen = call.pen;
  switch (call.verb) {
    case TCall::kFillRect:
      PaintFillRect(TRect{call.a, call.b, call.c, call.d});
      break;
    case TCall::kLineTo:
      PaintLineTo(call.from, TPoint{call.a, call.b});
      break;
    case TCall::kEllipse:
      PaintEllipse(call.a, call.b, call.c, call.d);
      break;
    case TCall::kAngleArc:
      PaintAngleArc(call.from, call.a, call.b, static_cast<std::uint32_t>(call.c), call.start,
                    call.sweep);
      break;
  }
}

namespace {

std::int64_t Area(const QRect& r) { return static_cast<std::int64_t>(r.width()) * r.height(); }

// Two boxes are painted as one where that paints no more than the two apart would. Boxes that
// overlap a little stay apart: the segments of a chain overlap at their joints, and joined they
// would make the bounding box again.
bool WorthJoining(const QRect& a, const QRect& b) { return Area(a | b) <= Area(a) + Area(b); }

}  // namespace

void TDamage::Add(const QRect& box) {
  if (box.isEmpty()) return;
  for (std::size_t i = 0; i < count_; ++i) {
    if (WorthJoining(parts_[i], box)) {
      parts_[i] |= box;
      JoinInto(i);
      return;
    }
  }
  if (count_ < kParts) {
    parts_[count_++] = box;
    return;
  }
  std::size_t best = 0;
  std::int64_t least = -1;
  for (std::size_t i = 0; i < count_; ++i) {
    const std::int64_t growth = Area(parts_[i] | box) - Area(parts_[i]);
    if (least < 0 || growth < least) least = growth, best = i;
  }
  parts_[best] |= box;
  JoinInto(best);
}

// After part i grew: joins into it every other part it is now worth joining, until none is.
void TDamage::JoinInto(std::size_t i) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t k = 0; k < count_; ++k) {
      if (k == i || !WorthJoining(parts_[i], parts_[k])) continue;
      parts_[i] |= parts_[k];
      parts_[k] = parts_[--count_];
      if (i == count_) i = k;
      joined = true;
      break;
    }
  }
}

std::int64_t TDamage::TotalArea() const {
  std::int64_t total = 0;
  for (std::size_t i = 0; i < count_; ++i) total += Area(parts_[i]);
  return total;
}

bool TDamage::Touches(const QRect& box) const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (parts_[i].intersects(box)) return true;
  }
  return false;
}

QRect TDamage::Bounds() const {
  QRect all;
  for (std::size_t i = 0; i < count_; ++i) all |= parts_[i];
  return all;
}

void TBitmapCanvas::PaintKept() {
  // Where no call differs from the last frame's at its place in the list, every call that
  // touches a pixel is the same in both, in the same order, so the pixel is too: only the boxes of
  // the calls that differ, old and new, are painted again.
  TDamage damage;
  const bool compare = shown_valid_ && partial_;
  if (compare) {
    const std::size_t both = std::min(frame_.size(), shown_.size());
    for (std::size_t i = 0; i < both; ++i) {
      if (!frame_[i].Same(shown_[i])) {
        damage.Add(frame_[i].box);
        damage.Add(shown_[i].box);
      }
    }
    for (std::size_t i = both; i < frame_.size(); ++i) damage.Add(frame_[i].box);
    for (std::size_t i = both; i < shown_.size(); ++i) damage.Add(shown_[i].box);
  }
  const TPen pen = Pen;
  // Beyond half the image, painting it whole costs less than painting parts and copying them in.
  const bool whole = !compare || damage.TotalArea() * 2 >
                                     static_cast<std::int64_t>(image_.width()) * image_.height();
  if (whole || damage.Count() > 0) {
    // Every frame is painted on an image of its own, whose painter stays open from frame to
    // frame, and copied in: the image's own painter would have to end for the screen and begin
    // again for the next frame, and beginning allocates.
    if (scratch_.size() != image_.size() || scratch_.devicePixelRatio() != ratio_) {
      if (scratch_painter_.isActive()) scratch_painter_.end();
      scratch_ = QImage(image_.size(), QImage::Format_RGB32);
      scratch_.setDevicePixelRatio(ratio_);
    }
  }
  if (whole) {
    PaintOnScratch(true);
    for (const TCall& call : frame_) Replay(call);
    PaintOnScratch(false);
    std::memcpy(image_.bits(), scratch_.constBits(),
                static_cast<std::size_t>(image_.sizeInBytes()));
    damage_.Add(image_.rect());
  } else if (damage.Count() > 0) {
    // The damaged parts are painted whole, every call that touches one unclipped as in a full
    // repaint: a clip would change where Qt's rasterizer cuts the strokes, and with it the last
    // bit of their antialiased edges. Every part is laid white before any call is painted, so
    // parts may overlap; a call painted for one part may spill onto the scratch image beside it,
    // never into a part it does not touch.
    for (std::size_t k = 0; k < damage.Count(); ++k) {
      const QRect& part = damage[k];
      for (int y = part.top(); y <= part.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(scratch_.scanLine(y)) + part.left();
        std::fill(row, row + part.width(), QRgb{0xFFFFFFFF});
      }
    }
    PaintOnScratch(true);
    for (std::size_t i = 0; i < frame_.size(); ++i) {
      const TCall& call = frame_[i];
      // The fill of the whole surface that begins the frame is the white just laid.
      if (i == 0 || !damage.Touches(call.box)) continue;
      Replay(call);
    }
    PaintOnScratch(false);
    for (std::size_t k = 0; k < damage.Count(); ++k) {
      const QRect& part = damage[k];
      const auto width = static_cast<std::size_t>(part.width()) * sizeof(QRgb);
      for (int y = part.top(); y <= part.bottom(); ++y) {
        std::memcpy(image_.scanLine(y) + part.left() * sizeof(QRgb),
                    scratch_.constScanLine(y) + part.left() * sizeof(QRgb), width);
      }
      damage_.Add(part);
    }
  }
  Pen = pen;
  std::swap(frame_, shown_);
  frame_.clear();
  shown_valid_ = true;
}
