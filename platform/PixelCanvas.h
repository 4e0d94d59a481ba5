// A canvas that paints real pixels and hands them back: what an export draws its frames on. The
// Qt backend paints with its raster canvas, on the screen's rules but at a pixel ratio of the
// export's choosing; the null backend gives one that paints nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "Graphics.h"

class TPixelCanvas {
 public:
  virtual ~TPixelCanvas() = default;
  /// The canvas to draw on, in surface pixels.
  virtual TCanvas& Canvas() = 0;
  /// Size of the picture in device pixels: the surface's times the ratio.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  /// Everything drawn so far, Width() x Height() pixels, rows top down, red, green, blue and
  /// alpha, the colour not multiplied by alpha, into `rgba` (Width() * Height() * 4 bytes).
  virtual void Pixels(std::span<std::uint8_t> rgba) = 0;
};
