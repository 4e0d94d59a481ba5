// Sections, in order:
//   1. Pixel centres, pens and limits
//   2. The image: construction, the painting thread, Finish, the device pixel ratio, antialiasing
//   3. Open, the one way into the painter, and the pens' tools
//   4. Dots: where they lie on the device, their sprites, filled circles
//   5. The verbs: taking a call, painting FillRect, LineTo, Ellipse
//   6. Arcs: the filled outline, the stroked polyline, AngleArc
//   7. Painting a kept frame: on white, whole or in the parts that the record says differ
// The chords that stand for arcs and round ends are worked out in ArcGeometry, and what a frame
// changed in TFrameRecord, both free of Qt.
#include "QtCanvas.h"

#include <QFont>
#include <QGuiApplication>

#include <QLineF>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <variant>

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
// Discs up to this many device pixels across are stamped from one filled before (FillDisc): the
// manikin's head is 56 at its start-up scale.
constexpr qreal kMaxDiscDiameter = 64;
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

// Whether a dot's centre, (x + 1/2) r device pixels in, sits in one of at most two places within a
// device pixel, one for even x and one for odd: so for ratios of whole halves.
bool SpritesUsable(qreal ratio) { return ratio > 0 && 2 * ratio == std::floor(2 * ratio); }

// The image of a canvas of that size in surface pixels, at that ratio.
QSize DeviceSize(int width, int height, qreal ratio) {
  return QSize(static_cast<int>(std::ceil(width * ratio)),
               static_cast<int>(std::ceil(height * ratio)));
}

}  // namespace

QColor ToQColor(TColor color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QRect ToQRect(const TRect& rect) {
  if (IsEmpty(rect)) return QRect();
  return QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1));
}

// 2. The image -----------------------------------------------------------------------------------

TBitmapCanvas::TBitmapCanvas(int width, int height, qreal devicePixelRatio)
    : TBitmapCanvas(width, height, devicePixelRatio, false) {}

TBitmapCanvas::TBitmapCanvas(int width, int height, qreal devicePixelRatio, bool transparent)
    : width_(width),
      height_(height),
      ratio_(devicePixelRatio),
      transparent_(transparent),
      image_(DeviceSize(width, height, devicePixelRatio),
             transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32),
      sprites_usable_(SpritesUsable(devicePixelRatio)),
      phases_differ_(devicePixelRatio != std::floor(devicePixelRatio)),
      white_(Qt::white),
      applied_pen_(Pen),
      arc_points_(2 * kMaxArcChords + 4 * kMaxEndChords + 4),
      record_(Device()) {
  image_.setDevicePixelRatio(devicePixelRatio);
  image_.fill(transparent ? Qt::transparent : Qt::white);
  circle_.addEllipse(QPointF(0, 0), kCircleRadius, kCircleRadius);
  tools_.reserve(kMaxPens);
  ResetTools();
}

TDevice TBitmapCanvas::Device() const { return TDevice{ratio_, image_.width(), image_.height()}; }

TBitmapCanvas::~TBitmapCanvas() {
  Settle();
  if (painting_.joinable()) {
    quit_ = true;
    start_.release();
    painting_.join();
  }
}

void TBitmapCanvas::Settle() {
  if (!busy_) return;
  done_.acquire();
  busy_ = false;
}

void TBitmapCanvas::PaintingThread() {
  for (;;) {
    start_.acquire();
    if (quit_) return;
    PaintFrame(pending_);
    done_.release();
  }
}

TDamage TBitmapCanvas::TakeDamageWhilePainting() {
  Settle();
  pending_ = record_.End();
  TDamage damage = record_.TakeDamage();
  if (pending_.Kind == TFrameRecord::TRepaint::TKind::kNothing) return damage;
  StartPaintingThread();
  busy_ = true;
  start_.release();
  return damage;
}

void TBitmapCanvas::StartPaintingThread() {
  if (!painting_.joinable()) painting_ = std::thread(&TBitmapCanvas::PaintingThread, this);
}

const QImage& TBitmapCanvas::Finish() {
  Settle();
  const TFrameRecord::TRepaint repaint = record_.End();
  if (repaint.Kind != TFrameRecord::TRepaint::TKind::kNothing) PaintFrame(repaint);
  // The painter stays open from frame to frame: ending and beginning it again would cost every
  // frame an allocation. The screen draws from the image as it is; a copy taken while a painter is
  // open is Qt's own, pixel by pixel.
  return image_;
}

TDamage TBitmapCanvas::TakeDamage() {
  Settle();
  Finish();
  return record_.TakeDamage();
}

void TBitmapCanvas::SetPartialRepaint(bool on) {
  Settle();
  record_.SetPartial(on);
}

bool TBitmapCanvas::SetDevicePixelRatio(qreal ratio) {
  Settle();
  if (ratio == ratio_) return false;
  Finish();
  // The painter ends before the image it paints on goes.
  ResetTools();
  const QImage old = image_;
  ratio_ = ratio;
  sprites_usable_ = SpritesUsable(ratio);
  phases_differ_ = ratio != std::floor(ratio);
  image_ = QImage(DeviceSize(width_, height_, ratio),
                  transparent_ ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  image_.setDevicePixelRatio(ratio);
  image_.fill(transparent_ ? Qt::transparent : Qt::white);
  {
    // Until the owner draws again, the old picture stands in, blurred rather than blank.
    QPainter p(&image_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, width_, height_), old);
  }
  ResetTools();
  record_.SetDevice(Device());
  // Made for the old density: its owner sets it again.
  backdrop_ = QImage();
  return true;
}

void TBitmapCanvas::SetAntialiasing(bool on) {
  Settle();
  if (on == antialiasing_) return;
  // A kept frame is painted as it would have been, before the setting changes; the next frame
  // differs from it everywhere.
  if (record_.Keeping()) Finish();
  record_.Forget();
  antialiasing_ = on;
  for (TPenTools& t : tools_) t.sprites = {};
  discs_ = {};
  if (painter_.isActive()) painter_.setRenderHint(QPainter::Antialiasing, on);
  if (scratch_painter_.isActive()) scratch_painter_.setRenderHint(QPainter::Antialiasing, on);
}

// 3. Open and the pens' tools --------------------------------------------------------------------

void TBitmapCanvas::Begin(QPainter& painter, QImage& target) {
  painter.begin(&target);
  painter.setRenderHint(QPainter::Antialiasing, antialiasing_);
  painter.setBrush(white_);
  painter.setPen(tools_[current_].line);
  if (&painter == &painter_) ApplyClip();
}

void TBitmapCanvas::PaintOnScratch(bool on) {
  on_scratch_ = on;
  // The painter taken up may hold another pen than the current one.
  QPainter& painter = on ? scratch_painter_ : painter_;
  if (painter.isActive()) painter.setPen(tools_[current_].line);
}

TBitmapCanvas::TOpen TBitmapCanvas::Open(const TPen& pen) {
  QPainter& painter = on_scratch_ ? scratch_painter_ : painter_;
  if (!painter.isActive()) Begin(painter, on_scratch_ ? scratch_ : image_);
  if (pen != applied_pen_) {
    // Handing the painter a pen it has seen shares it; making or changing one allocates.
    const auto known = std::find_if(tools_.begin(), tools_.end(),
                                    [&pen](const TPenTools& t) { return t.pen == pen; });
    if (known != tools_.end()) {
      current_ = static_cast<std::size_t>(known - tools_.begin());
    } else {
      if (tools_.size() >= kMaxPens) tools_.clear();
      tools_.push_back(MakeTools(pen));
      current_ = tools_.size() - 1;
    }
    applied_pen_ = pen;
    painter.setPen(tools_[current_].line);
  }
  return TOpen(painter, tools_[current_]);
}

TBitmapCanvas::TPenTools TBitmapCanvas::MakeTools(const TPen& pen) const {
  TPenTools tools{pen, MakePen(pen, Qt::RoundCap), QPen(), QBrush(ToQColor(pen.Color)), {}};
  // Lines whose round ends are stamped from the sprite are drawn with flat ends.
  tools.line = SpriteDots(pen.Width) ? MakePen(pen, Qt::FlatCap) : tools.round;
  return tools;
}

void TBitmapCanvas::ResetTools() {
  if (painter_.isActive()) painter_.end();
  if (scratch_painter_.isActive()) scratch_painter_.end();
  tools_.clear();
  tools_.push_back(MakeTools(Pen));
  current_ = 0;
  applied_pen_ = Pen;
  discs_ = {};
}

bool TBitmapCanvas::SpriteDots(std::int32_t width) const {
  return sprites_usable_ && width > 1 && width <= kMaxSpriteWidth;
}

// 4. Dots ----------------------------------------------------------------------------------------

QPointF TBitmapCanvas::DeviceDotCentre(std::int32_t width, TPoint at) const {
  const QPointF centre = Centre(at) * ratio_;
  const qreal diameter = width * ratio_;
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
  const qreal diameter = tools.pen.Width * ratio_;
  const int offset = static_cast<int>(std::floor(diameter / 2)) + 1;
  const int side = static_cast<int>(std::ceil(diameter)) + 3;
  for (const TPoint at : {TPoint{0, 0}, TPoint{0, 1}, TPoint{1, 0}, TPoint{1, 1}}) {
    QImage& sprite = tools.sprites[SpritePhase(at)];
    if (!sprite.isNull()) continue;
    const QPointF device = Centre(at) * ratio_;
    const QPointF within = DeviceDotCentre(tools.pen.Width, at) -
                           QPointF(std::floor(device.x()), std::floor(device.y()));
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

void TBitmapCanvas::FillDisc(TOpen& open, QPointF centre, qreal radius) {
  const qreal diameter = 2 * radius * ratio_;
  if (!stamp_discs_ || !(diameter <= kMaxDiscDiameter)) {
    FillCircle(open, centre, radius, open.tools.brush);
    return;
  }
  // The disc's image has its corner a whole number of device pixels up and left of the centre,
  // with room for the antialiased edge, so the centre's place from there is exact. One wholly off
  // the image paints nothing (and its corner may lie beyond the int range).
  const QPointF device = centre * ratio_;
  const qreal cornerX = std::floor(device.x() - diameter / 2) - 2;
  const qreal cornerY = std::floor(device.y() - diameter / 2) - 2;
  const int side = static_cast<int>(std::ceil(diameter)) + 5;
  if (!(cornerX < image_.width() && cornerY < image_.height() && cornerX + side > 0 &&
        cornerY + side > 0)) {
    return;
  }
  const QPointF within(device.x() - cornerX, device.y() - cornerY);
  const QRgb colour = open.tools.brush.color().rgba();
  TDisc* disc = nullptr;
  for (TDisc& d : discs_) {
    if (!d.image.isNull() && d.radius == radius && d.colour == colour && d.within == within) {
      disc = &d;
      break;
    }
  }
  if (disc == nullptr) {
    // Filled as FillCircle fills it on the image: the one circle path under the same scale, put
    // where the centre falls within the disc's own device pixels.
    disc = &discs_[next_disc_];
    next_disc_ = (next_disc_ + 1) % discs_.size();
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, antialiasing_);
    const qreal k = radius / kCircleRadius * ratio_;
    p.setTransform(QTransform(k, 0, 0, k, within.x(), within.y()));
    p.fillPath(circle_, open.tools.brush);
    p.end();
    *disc = TDisc{radius, colour, within, std::move(image)};
  }
  QPainter& painter = open.painter;
  // The disc is at device resolution: the painter's scale to the device is undone for the blit.
  if (ratio_ != 1) painter.setTransform(QTransform::fromScale(1 / ratio_, 1 / ratio_));
  painter.drawImage(QPoint(static_cast<int>(cornerX), static_cast<int>(cornerY)), disc->image);
  if (ratio_ != 1) painter.resetTransform();
}

void TBitmapCanvas::Dot(TOpen& open, TPoint at) {
  QPainter& p = open.painter;
  const std::int32_t width = open.tools.pen.Width;
  if (width <= 1) {
    p.drawPoint(Centre(at));
  } else if (SpriteDots(width)) {
    // Rasterising a small circle costs many times a blit of one drawn before. Worked out in 64
    // bits, since a point near the int range's ends would overflow; such dots lie off the image.
    const QPointF device = Centre(at) * ratio_;
    const std::int64_t offset = static_cast<std::int64_t>(std::floor(width * ratio_ / 2)) + 1;
    const std::int64_t left = static_cast<std::int64_t>(std::floor(device.x())) - offset;
    const std::int64_t top = static_cast<std::int64_t>(std::floor(device.y())) - offset;
    const std::int64_t side = static_cast<std::int64_t>(std::ceil(width * ratio_)) + 3;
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
    FillCircle(open, DeviceDotCentre(width, at) / ratio_, width / 2.0, open.tools.brush);
  }
}

// 5. The verbs -----------------------------------------------------------------------------------

void TBitmapCanvas::DoBeginFrame() {
  Settle();
  // A frame paints the whole image: a limit set for calls made one by one would cut it.
  if (clipping_) {
    clipping_ = false;
    ApplyClip();
  }
  record_.Begin();
  // Made with the first frame, not on the first move that needs it: making it allocates.
  if (scratch_.size() != image_.size() || scratch_.devicePixelRatio() != ratio_) {
    if (scratch_painter_.isActive()) scratch_painter_.end();
    scratch_ = QImage(image_.size(), QImage::Format_RGB32);
    scratch_.setDevicePixelRatio(ratio_);
    PaintOnScratch(true);
    Open(applied_pen_);
    PaintOnScratch(false);
  }
}

void TBitmapCanvas::DoFillRect(const TRect& rect) { Draw(TFillCall{rect}); }

void TBitmapCanvas::DoLineTo(TPoint from, TPoint to) { Draw(TLineCall{Pen, from, to}); }

void TBitmapCanvas::DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  Draw(TEllipseCall{Pen, x1, y1, x2, y2});
}

TPoint TBitmapCanvas::DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                                 float startAngle, float sweepAngle) {
  if (radius == 0) {
    // The arc shrinks to its centre: only the line to it is left.
    DoLineTo(from, TPoint{x, y});
    return TPoint{x, y};
  }
  Draw(TArcCall{Pen, from, x, y, radius, startAngle, sweepAngle});
  return AngleArcEnd(x, y, radius, startAngle, sweepAngle);
}

void TBitmapCanvas::DoTextOut(std::int32_t x, std::int32_t y, std::string_view text) {
  // Fonts come with the window system: a canvas used without one (tests of the raster alone)
  // writes nothing.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
  Settle();
  // A kept frame is painted as it would have been; the text then lies over it.
  if (record_.Keeping()) Finish();
  record_.Forget();
  TOpen open = Open(Pen);
  QFont font = open.painter.font();
  font.setPixelSize(kTextHeight);
  open.painter.setFont(font);
  open.painter.setPen(QColor(GetRValue(Pen.Color), GetGValue(Pen.Color), GetBValue(Pen.Color)));
  open.painter.drawText(QRect(x, y, std::max(0, width_ - x), kTextHeight + 4),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  // The painter's pen is the open pen's again.
  open.painter.setPen(open.tools.line);
  record_.DamageAll();
}

void TBitmapCanvas::DoClipTo(const TRect* rect) {
  Settle();
  // A kept frame is painted as it was drawn, whole; the calls from here on paint as they come,
  // and the next frame is painted whole over what they left.
  if (record_.Keeping()) Finish();
  record_.Forget();
  clipping_ = rect != nullptr;
  // Corners rather than a size, as a fill's: Right - Left may not fit in an int.
  if (clipping_) clip_ = QRect(QPoint(rect->Left, rect->Top), QPoint(rect->Right - 1, rect->Bottom - 1));
  ApplyClip();
}

void TBitmapCanvas::ApplyClip() {
  if (!painter_.isActive()) return;
  if (clipping_) {
    // An empty limit is a limit still: it leaves nothing to paint.
    painter_.setClipRect(clip_.isValid() ? clip_ : QRect(), Qt::ReplaceClip);
  } else {
    painter_.setClipping(false);
  }
}

void TBitmapCanvas::Draw(const TDrawCall& call) {
  Settle();
  switch (record_.Take(call)) {
    case TFrameRecord::TRoute::kKept:
      return;
    case TFrameRecord::TRoute::kOutgrown:
      // The frame is painted from its start as if it had never been kept: on white, and the rest
      // of it as it comes.
      LayWhite(image_, TRect{0, 0, image_.width(), image_.height()});
      for (const TFrameRecord::TKept& kept : record_.Kept()) Paint(kept.Call);
      break;
    case TFrameRecord::TRoute::kPaint:
      break;
  }
  Paint(call);
}

void TBitmapCanvas::Paint(const TDrawCall& call) {
  std::visit([this](const auto& c) { Paint(c); }, call);
}

void TBitmapCanvas::Paint(const TFillCall& call) {
  const TRect& rect = call.Rect;
  // A rectangle whose right or bottom edge lies before its left or top holds no pixels; a QRect
  // of negative size would be painted from the other side.
  if (IsEmpty(rect)) return;
  // Corners rather than a size: Right - Left may not fit in an int. The fill takes no pen, so the
  // painter keeps the one it holds.
  const QRect box(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1));
  QPainter& painter = Open(applied_pen_).painter;
  if (!transparent_) {
    painter.fillRect(box, white_);
    return;
  }
  // Cleared, not painted over: transparent drawn on top would change nothing.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(box, Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TBitmapCanvas::Paint(const TLineCall& call) {
  TOpen open = Open(call.Pen);
  if (call.From == call.To) {
    Dot(open, call.From);
    return;
  }
  open.painter.drawLine(QLineF(Centre(call.From), Centre(call.To)));
  if (SpriteDots(call.Pen.Width)) {
    // The round ends: a dot of the pen's width on each end point, over the flat-ended line.
    Dot(open, call.From);
    Dot(open, call.To);
  }
}

void TBitmapCanvas::Paint(const TEllipseCall& call) {
  TOpen open = Open(call.Pen);
  const QRectF box = QRectF(Centre(call.X1, call.Y1), Centre(call.X2, call.Y2)).normalized();
  if (call.Pen.Width > 1 && box.width() == box.height()) {
    // The outline of a circle, centred on it, is the ring between two circles: filling the outer
    // one with the pen's colour and the inner one with the brush costs a fraction of a stroke.
    const QPointF centre = box.center();
    const qreal r = box.width() / 2;
    const qreal h = call.Pen.Width / 2.0;
    FillDisc(open, centre, r + h);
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
  const long double h = open.tools.pen.Width / 2.0L;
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

void TBitmapCanvas::Paint(const TArcCall& call) {
  TOpen open = Open(call.Pen);
  const QPointF centre = Centre(call.X, call.Y);
  const QPointF from = Centre(call.From);
  const float startAngle = call.Start, sweepAngle = call.Sweep;
  const std::uint32_t radius = call.Radius;
  // The arc's true end lies between pixel centres, so its round end is the pen's, not a dot.
  // Sweeps beyond a full turn draw the same circle; the end point is computed apart.
  bool drawn = false;
  if (std::isfinite(startAngle) && std::isfinite(sweepAngle)) {
    const long double first = startAngle * kDegree;
    const long double sweep =
        std::clamp(static_cast<long double>(sweepAngle), -360.0L, 360.0L) * kDegree;
    const long double r = radius;
    const std::int32_t width = call.Pen.Width;
    drawn = width > 1 && width / 2.0L < r && sweep != 0
                ? FillArc(open, from, centre.x(), centre.y(), r, first, sweep)
                : StrokeArc(open, from, centre.x(), centre.y(), r, first, sweep);
  }
  if (!drawn) {
    // Too long and too curved for the point buffer: a curve, at the cost of building a path.
    // The line from the current point to the arc's first point is arcTo's own.
    const qreal side = 2.0 * radius;
    QPainterPath path;
    path.moveTo(from);
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, side, side), startAngle,
               sweepAngle);
    open.painter.strokePath(path, open.tools.round);
  }
}

// 7. Painting a kept frame ------------------------------------------------------------------------

void TBitmapCanvas::LayWhite(QImage& target, const TRect& box) const {
  // One look at the image for all rows: scanLine would ask every row whether the pixels are
  // shared.
  uchar* const bits = target.bits();
  const auto stride = static_cast<std::size_t>(target.bytesPerLine());
  if (!backdrop_.isNull() && backdrop_.size() == target.size() &&
      backdrop_.format() == target.format()) {
    const uchar* const from = backdrop_.constBits();
    const auto width = static_cast<std::size_t>(box.Right - box.Left) * sizeof(QRgb);
    for (int y = box.Top; y < box.Bottom; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * stride + box.Left * sizeof(QRgb);
      std::memcpy(bits + at, from + at, width);
    }
    return;
  }
  for (int y = box.Top; y < box.Bottom; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * stride) + box.Left;
    std::fill(row, row + (box.Right - box.Left), QRgb{0xFFFFFFFF});
  }
}

void TBitmapCanvas::DoSetBackdrop(const std::function<void(TCanvas&)>* draw) {
  Settle();
  if (record_.Keeping()) Finish();
  // The image holds the old backdrop wherever the last frame left it: the next is painted whole.
  record_.Forget();
  if (draw == nullptr || !*draw) {
    backdrop_ = QImage();
    return;
  }
  TBitmapCanvas layer(width_, height_, ratio_);
  layer.SetAntialiasing(antialiasing_);
  layer.SetStampedDiscs(stamp_discs_);
  (*draw)(layer);
  // A copy of its own: the layer's image goes with it.
  backdrop_ = layer.Finish().copy();
}

void TBitmapCanvas::PaintFrame(const TFrameRecord::TRepaint& repaint) {
  const std::span<const TFrameRecord::TKept> calls = record_.Shown();
  if (repaint.Kind == TFrameRecord::TRepaint::TKind::kWhole) {
    LayWhite(image_, TRect{0, 0, image_.width(), image_.height()});
    for (const TFrameRecord::TKept& kept : calls) Paint(kept.Call);
    return;
  }
  // The parts are painted whole, every call that touches one unclipped as in a full repaint: a
  // clip would change where Qt's rasterizer cuts the strokes, and with it the last bit of their
  // antialiased edges. In place, such a call lies inside the parts; aside, it may spill onto the
  // scratch image beside them, never into a part it does not touch. Every part is laid white
  // before any call is painted, so parts may overlap.
  const TDamage& parts = repaint.Parts;
  QImage& target = repaint.Aside ? scratch_ : image_;
  for (std::size_t k = 0; k < parts.Count(); ++k) LayWhite(target, parts[k]);
  PaintOnScratch(repaint.Aside);
  for (const TFrameRecord::TKept& kept : calls) {
    if (parts.Touches(kept.Box)) Paint(kept.Call);
  }
  PaintOnScratch(false);
  if (!repaint.Aside) return;
  uchar* const to = image_.bits();
  const uchar* const from = scratch_.constBits();
  const auto stride = static_cast<std::size_t>(image_.bytesPerLine());
  for (std::size_t k = 0; k < parts.Count(); ++k) {
    const TRect& part = parts[k];
    const auto width = static_cast<std::size_t>(part.Right - part.Left) * sizeof(QRgb);
    for (int y = part.Top; y < part.Bottom; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * stride + part.Left * sizeof(QRgb);
      std::memcpy(to + at, from + at, width);
    }
  }
}
