#include "SvgPicture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Numeric.h"

namespace {

constexpr Ext kDegree = Pi / 180;

// #rrggbb of a $00BBGGRR colour.
std::string Hex(TColor c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return buf;
}

}  // namespace

TSvgCanvas::TSvgCanvas(int width, int height) : width_(width), height_(height) {}

std::string TSvgCanvas::Document() const {
  const std::string w = std::to_string(width_), h = std::to_string(height_);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n" + body_ + "</svg>\n";
}

void TSvgCanvas::PutNumber(double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  body_.append(buf, end);
}

void TSvgCanvas::PutCentre(const char* xName, const char* yName, std::int32_t x, std::int32_t y) {
  body_ += ' ';
  body_ += xName;
  body_ += "=\"";
  PutNumber(x + 0.5);
  body_ += "\" ";
  body_ += yName;
  body_ += "=\"";
  PutNumber(y + 0.5);
  body_ += '"';
}

void TSvgCanvas::PutStroke() {
  body_ += " stroke=\"" + Hex(Pen.Color) + "\" stroke-width=\"" +
           std::to_string(std::max(Pen.Width, 1)) +
           "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
}

void TSvgCanvas::DoTextOut(std::int32_t x, std::int32_t y, std::string_view text) {
  // The top of the text at y: SVG places its baseline, which lies some 0.8 of the height lower.
  body_ += "<text x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(std::int64_t{y} + kTextHeight * 4 / 5) + "\" font-family=\"sans-serif\"" +
           " font-size=\"" + std::to_string(kTextHeight) + "\" fill=\"" + Hex(Pen.Color) + "\">";
  for (const char c : text) {
    switch (c) {
      case '<':
        body_ += "&lt;";
        break;
      case '>':
        body_ += "&gt;";
        break;
      case '&':
        body_ += "&amp;";
        break;
      default:
        body_ += c;
    }
  }
  body_ += "</text>\n";
}

void TSvgCanvas::DoFillRect(const TRect& rect) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  body_ += "<rect x=\"" + std::to_string(rect.Left) + "\" y=\"" + std::to_string(rect.Top) +
           "\" width=\"" + std::to_string(std::int64_t{rect.Right} - rect.Left) + "\" height=\"" +
           std::to_string(std::int64_t{rect.Bottom} - rect.Top) + "\" fill=\"#ffffff\"/>\n";
}

void TSvgCanvas::DoLineTo(TPoint from, TPoint to) {
  if (from == to) {
    // A stroke to its own start is a dot of the pen's width; a one-pixel pen paints the pixel.
    if (Pen.Width <= 1) {
      body_ += "<rect x=\"" + std::to_string(from.X) + "\" y=\"" + std::to_string(from.Y) +
               "\" width=\"1\" height=\"1\" fill=\"" + Hex(Pen.Color) + "\"/>\n";
      return;
    }
    body_ += "<circle";
    PutCentre("cx", "cy", from.X, from.Y);
    body_ += " r=\"";
    PutNumber(Pen.Width / 2.0);
    body_ += "\" fill=\"" + Hex(Pen.Color) + "\"/>\n";
    return;
  }
  body_ += "<line";
  PutCentre("x1", "y1", from.X, from.Y);
  PutCentre("x2", "y2", to.X, to.Y);
  PutStroke();
  body_ += "/>\n";
}

void TSvgCanvas::DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  body_ += "<ellipse cx=\"";
  PutNumber((static_cast<double>(x1) + x2) / 2 + 0.5);
  body_ += "\" cy=\"";
  PutNumber((static_cast<double>(y1) + y2) / 2 + 0.5);
  body_ += "\" rx=\"";
  PutNumber(std::fabs(static_cast<double>(x2) - x1) / 2);
  body_ += "\" ry=\"";
  PutNumber(std::fabs(static_cast<double>(y2) - y1) / 2);
  body_ += "\" fill=\"#ffffff\"";
  PutStroke();
  body_ += "/>\n";
}

TPoint TSvgCanvas::DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                              float startAngle, float sweepAngle) {
  if (radius == 0 || !std::isfinite(startAngle) || !std::isfinite(sweepAngle)) {
    // The arc shrinks to its centre, or has no angles: only the line to the centre is left.
    if (from != TPoint{x, y}) DoLineTo(from, TPoint{x, y});
    return TPoint{x, y};
  }
  // The same points as the raster canvas computes: on the circle about the centre pixel's centre,
  // angles counterclockwise on the screen, sweeps beyond a full turn drawing the full circle.
  const Ext cx = x + 0.5L, cy = y + 0.5L, r = radius;
  const Ext first = startAngle * kDegree;
  const Ext sweep = std::clamp(static_cast<Ext>(sweepAngle), -360.0L, 360.0L) * kDegree;
  auto put = [this, cx, cy, r](Ext a) {
    PutNumber(static_cast<double>(cx + r * std::cos(a)));
    body_ += ' ';
    PutNumber(static_cast<double>(cy - r * std::sin(a)));
  };
  body_ += "<path d=\"M ";
  PutNumber(from.X + 0.5);
  body_ += ' ';
  PutNumber(from.Y + 0.5);
  body_ += " L ";
  put(first);
  // SVG's sweep flag 1 turns clockwise on the screen; an arc ending where it starts draws
  // nothing, so a full turn is two halves.
  const char* flag = sweep > 0 ? " 0 " : " 1 ";
  const int pieces = std::fabs(sweep) > Pi ? 2 : 1;
  for (int k = 1; k <= pieces; ++k) {
    body_ += " A " + std::to_string(radius) + ' ' + std::to_string(radius) + " 0 0" + flag;
    put(first + sweep * k / pieces);
  }
  body_ += "\" fill=\"none\"";
  PutStroke();
  body_ += "/>\n";
  return AngleArcEnd(x, y, radius, startAngle, sweepAngle);
}
