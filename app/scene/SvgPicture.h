// The picture as vectors: a canvas that writes every verb it is given as an SVG element, so that
// the scene drawn into it is the one the window's bitmap shows, element for element, with the
// same rounded coordinates, pen widths, arc centres, radii and sweeps, in the same order.
#pragma once

#include <cstdint>
#include <string>

#include "Graphics.h"

/// A canvas of width x height surface pixels that keeps what is drawn as an SVG document. Lines
/// and arcs have round ends and joins of the pen's width, circles are outlined with the pen and
/// filled with the white brush, and integer coordinates name pixels whose centres are half a
/// pixel in, as on the raster canvas.
class TSvgCanvas : public TCanvas {
 public:
  TSvgCanvas(int width, int height);

  /// The document with everything drawn so far.
  std::string Document() const;

 protected:
  void DoFillRect(const TRect& rect) override;
  void DoLineTo(TPoint from, TPoint to) override;
  void DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void DoTextOut(std::int32_t x, std::int32_t y, std::string_view text) override;
  TPoint DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                    float startAngle, float sweepAngle) override;

 private:
  /// The pen's stroke attributes: colour, width (at least one pixel), round ends and joins.
  void PutStroke();
  void PutNumber(double v);
  void PutCentre(const char* xName, const char* yName, std::int32_t x, std::int32_t y);

  int width_, height_;
  std::string body_;
};
