#include "QtPicture.h"

#include <QBuffer>
#include <QImage>
#include <cmath>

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

