#include "QtPicture.h"

#include <QBuffer>
#include <QImage>
#include <cmath>

#include "QtCanvas.h"
#include "QtForms.h"

// The resolution recorded is the screen's 96 dots per inch times the ratio, so a program that
// honours it places the picture at the size the window shows, on a dense screen as on any other.
QByteArray BitmapPng(TImage& picture) {
  QImage image = Bitmap(picture);
  const qreal ratio = image.devicePixelRatio();
  const int dotsPerMeter = static_cast<int>(std::lrint(96 * ratio / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}


namespace {

class QtPixelCanvas : public TPixelCanvas {
 public:
  QtPixelCanvas(int width, int height, int ratio, bool transparent)
      : canvas_(width, height, ratio, transparent) {}
  TCanvas& Canvas() override { return canvas_; }
  int Width() const override { return Image().width(); }
  int Height() const override { return Image().height(); }
  void Pixels(std::span<std::uint8_t> rgba) override {
    const QImage straight = canvas_.Finish().convertToFormat(QImage::Format_RGBA8888);
    const auto row = static_cast<std::size_t>(straight.width()) * 4;
    for (int y = 0; y < straight.height(); ++y) {
      const uchar* line = straight.constScanLine(y);
      std::copy(line, line + row, rgba.begin() + static_cast<std::ptrdiff_t>(row * y));
    }
  }

 private:
  const QImage& Image() const { return const_cast<TBitmapCanvas&>(canvas_).Finish(); }
  TBitmapCanvas canvas_;
};

}  // namespace

std::unique_ptr<TPixelCanvas> MakePixelCanvas(int width, int height, int ratio, bool transparent) {
  return std::make_unique<QtPixelCanvas>(width, height, ratio, transparent);
}
