// find_startup_picture SCREENSHOT.png: finds the 340 x 340 start-up picture anywhere in a
// screenshot, wherever the compositor put the window and however it decorated it. Prints where
// its top-left corner is and exits 0, or exits 1.
#include <QImage>
#include <cstdio>

namespace {

struct Pixel {
  int X, Y;
  QRgb Color;
};

// Both roots orange, the chain's first joint red, the corners of the surface white.
constexpr Pixel kStartUp[] = {
    {170, 170, 0xFF8800}, {10, 310, 0xFF8800}, {63, 310, 0xFF0000},  {5, 5, 0xFFFFFF},
    {334, 5, 0xFFFFFF},   {5, 334, 0xFFFFFF},  {334, 334, 0xFFFFFF},
};

bool StartsAt(const QImage& image, int x0, int y0) {
  for (const Pixel& p : kStartUp) {
    if ((image.pixel(x0 + p.X, y0 + p.Y) & 0xFFFFFF) != p.Color) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: find_startup_picture SCREENSHOT.png\n");
    return 2;
  }
  const QImage image(QString::fromLocal8Bit(argv[1]));
  if (image.isNull()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  for (int y = 0; y + 340 <= image.height(); ++y) {
    for (int x = 0; x + 340 <= image.width(); ++x) {
      if (StartsAt(image, x, y)) {
        std::printf("start-up picture at %d, %d of a %d x %d screenshot\n", x, y, image.width(),
                    image.height());
        return 0;
      }
    }
  }
  return 1;
}
