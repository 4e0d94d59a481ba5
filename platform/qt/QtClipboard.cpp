#include "QtClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cmath>

#include "QtForms.h"

namespace {

QString FormatName(std::string_view format) {
  return QString::fromLatin1(format.data(), static_cast<qsizetype>(format.size()));
}

bool IsPlainText(std::string_view format) { return format == "text/plain"; }

// The bitmap as a PNG of its device pixels. The resolution it records is the screen's 96 dots per
// inch times the ratio, so a program that honours it places the picture at the size the window
// shows, on a dense screen as on any other.
QByteArray Png(TImage& picture) {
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

const QMimeData* Current() { return QGuiApplication::clipboard()->mimeData(); }

}  // namespace

void TQtClipboard::Assign(TImage* picture, const std::vector<TClipboardData>& data) {
  auto* mime = new QMimeData;
  if (picture != nullptr) mime->setData(QStringLiteral("image/png"), Png(*picture));
  for (const TClipboardData& d : data) {
    if (IsPlainText(d.Format)) {
      // As text, so that the window system offers it under every name of plain text it knows.
      mime->setText(QString::fromUtf8(d.Bytes.data(), static_cast<qsizetype>(d.Bytes.size())));
    } else {
      mime->setData(FormatName(d.Format),
                    QByteArray(d.Bytes.data(), static_cast<qsizetype>(d.Bytes.size())));
    }
  }
  QGuiApplication::clipboard()->setMimeData(mime);  // which takes it over
}

bool TQtClipboard::HasFormat(std::string_view format) {
  const QMimeData* mime = Current();
  if (mime == nullptr) return false;
  return IsPlainText(format) ? mime->hasText() : mime->hasFormat(FormatName(format));
}

std::string TQtClipboard::Data(std::string_view format) {
  const QMimeData* mime = Current();
  if (mime == nullptr) return {};
  const QByteArray bytes =
      IsPlainText(format) ? mime->text().toUtf8() : mime->data(FormatName(format));
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool TQtClipboard::HasPicture() {
  const QMimeData* mime = Current();
  if (mime == nullptr) return false;
  if (mime->hasImage()) return true;
  for (const QString& f : mime->formats()) {
    if (f.startsWith(QLatin1String("image/"))) return true;
  }
  return false;
}
