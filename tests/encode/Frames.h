// Small animations drawn here, pixel by pixel, for the encoders to write and the decoders to read
// back: antialiased black strokes, red and orange dots and a blue ring, on white or on nothing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "Encode.h"

namespace encode_test {

struct TRgb {
  double R, G, B;
};
inline constexpr TRgb kBlack{0, 0, 0};
inline constexpr TRgb kRed{255, 0, 0};
inline constexpr TRgb kOrange{255, 0x88, 0};
inline constexpr TRgb kBlue{0, 0x78, 0xC8};

/// What the frames show besides the figures.
enum class TBackdrop {
  White,     ///< opaque white
  Clear,     ///< fully transparent
  Gradient,  ///< white with a band of smooth colours: far more than 256 of them
};

class TSyntheticFrames : public encode::TFrameSource {
 public:
  TSyntheticFrames(int width, int height, int count, TBackdrop backdrop, int stillFrom = 1 << 30)
      : width_(width),
        height_(height),
        count_(count),
        backdrop_(backdrop),
        still_from_(stillFrom) {}

  int Count() const override { return count_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  /// The frames rendered so far, in order.
  const std::vector<int>& Rendered() const { return rendered_; }

  void Render(int index, std::span<std::uint8_t> rgba) override {
    rendered_.push_back(index);
    const int t = std::min(index, still_from_);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width_ + x) * 4];
        if (backdrop_ == TBackdrop::Clear) {
          p[0] = p[1] = p[2] = p[3] = 0;
        } else {
          p[0] = p[1] = p[2] = p[3] = 255;
        }
        if (backdrop_ == TBackdrop::Gradient && y > height_ / 2) {
          p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, width_ - 1));
          p[1] = static_cast<std::uint8_t>((y * 7 + t * 3) % 256);
          p[2] = static_cast<std::uint8_t>(255 - x * 200 / std::max(1, width_ - 1));
        }
      }
    }
    const double w = width_;
    const double h = height_;
    const double swing = std::sin(t * 0.7);
    // A limb: a stroke from a fixed shoulder to a swinging hand, and a dot on the hand.
    const double sx = w * 0.3, sy = h * 0.3;
    const double hx = sx + w * 0.35 * std::cos(swing), hy = sy + h * 0.45 * std::sin(swing + 0.6);
    Paint(rgba, kBlack,
          [&](double px, double py) { return Segment(px, py, sx, sy, hx, hy) - 1.25; });
    Paint(rgba, kRed, [&](double px, double py) { return std::hypot(px - hx, py - hy) - 2.5; });
    // A root dot that stays, and a ring that drifts to the right.
    Paint(rgba, kOrange, [&](double px, double py) { return std::hypot(px - sx, py - sy) - 3.0; });
    const double rx = w * 0.7 + t * 0.8, ry = h * 0.6;
    Paint(rgba, kBlue,
          [&](double px, double py) { return std::abs(std::hypot(px - rx, py - ry) - 5.0) - 0.8; });
  }

 private:
  static double Segment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double l = dx * dx + dy * dy;
    const double u = l > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l, 0.0, 1.0) : 0;
    return std::hypot(px - ax - u * dx, py - ay - u * dy);
  }

  /// Blends `colour` over the frame with the coverage of the shape whose signed distance is
  /// `inside` (negative within), sampled 4 x 4 times a pixel.
  template <typename Distance>
  void Paint(std::span<std::uint8_t> rgba, TRgb colour, Distance inside) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        int hits = 0;
        for (int j = 0; j < 4; ++j) {
          for (int i = 0; i < 4; ++i) {
            if (inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) < 0) ++hits;
          }
        }
        if (hits == 0) continue;
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width_ + x) * 4];
        const double a = hits / 16.0;
        const double below = p[3] / 255.0 * (1 - a);
        const double out = a + below;
        auto mix = [&](double c, std::uint8_t d) {
          return static_cast<std::uint8_t>(std::lrint((c * a + d * below) / out));
        };
        p[0] = mix(colour.R, p[0]);
        p[1] = mix(colour.G, p[1]);
        p[2] = mix(colour.B, p[2]);
        p[3] = static_cast<std::uint8_t>(std::lrint(out * 255));
      }
    }
  }

  int width_;
  int height_;
  int count_;
  TBackdrop backdrop_;
  int still_from_;
  std::vector<int> rendered_;
};

/// Frame `index` of `frames` on its own.
inline std::vector<std::uint8_t> FrameOf(encode::TFrameSource& frames, int index) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(frames.Width()) * frames.Height() * 4);
  frames.Render(index, rgba);
  return rgba;
}

}  // namespace encode_test
