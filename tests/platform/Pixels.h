// Reading a raster canvas's image in the platform tests.
#pragma once

#include <QImage>
#include <algorithm>

#include "Graphics.h"

/// How much of a pixel is covered by ink of a colour drawn on white: 0 (white) to 1 (pure ink).
/// Measured on the channel the ink darkens most, so it works for black and red alike.
inline double Ink(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  const int darkest = std::min({qRed(p), qGreen(p), qBlue(p)});
  return 1 - darkest / 255.0;
}

inline bool Inked(const QImage& image, int x, int y) { return Ink(image, x, y) > 0.5; }

/// The colour of a pixel as a TColor, for pixels that are plainly one colour.
inline TColor ColorAt(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return static_cast<TColor>(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16);
}
