/*
 * Puts entries on the system clipboard and reads them back. Assign hands Qt a QMimeData and keeps
 * its own copy of the data, and Read answers from that copy while it still stands for what the
 * clipboard holds. Otherwise Read tries ReadX11Clipboard, then Qt's mime data. The first and last
 * routes both go through ReadHeldEntry, each lending it lambdas that find an entry's size, its
 * bytes and whether there is a picture.
 */
#include "QtClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>
#include <cmath>
#include <optional>

#include "QtForms.h"
#include "QtPicture.h"
#include "X11Clipboard.h"

namespace {

QString FormatName(std::string_view format) {
  return QString::fromLatin1(format.data(), static_cast<qsizetype>(format.size()));
}

bool IsPlainText(std::string_view format) { return format == "text/plain"; }

}  // namespace

namespace {

const QMimeData* Current() { return QGuiApplication::clipboard()->mimeData(); }

bool IsPictureFormat(std::string_view format) { return format.starts_with("image/"); }

// Through Qt, which reads an entry whole, however long, before anything can look at its size.
TClipboardRead ReadMime(const QMimeData* mime, const std::vector<std::string_view>& formats,
                        std::size_t maxBytes) {
  // Shared by the two lambdas below: sizeOf fills it and bytesOf moves it out whatever format it
  // is given, so the bytes are those of the last size asked for and can be taken once.
  std::string fetched;
  auto sizeOf = [&](std::string_view format) -> std::optional<std::size_t> {
    if (mime == nullptr) return std::nullopt;
    const bool plain = IsPlainText(format);
    if (plain ? !mime->hasText() : !mime->hasFormat(FormatName(format))) return std::nullopt;
    // The size is that of the UTF-8 bytes, not of the characters: "é" counts 2.
    const QByteArray bytes = plain ? mime->text().toUtf8() : mime->data(FormatName(format));
    fetched.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return fetched.size();
  };
  auto bytesOf = [&](std::string_view) { return std::move(fetched); };
  auto hasPicture = [&] {
    if (mime == nullptr) return false;
    if (mime->hasImage()) return true;
    const QStringList names = mime->formats();
    return std::any_of(names.begin(), names.end(),
                       [](const QString& f) { return f.startsWith(QLatin1String("image/")); });
  };
  return ReadHeldEntry(formats, maxBytes, sizeOf, bytesOf, hasPicture);
}

}  // namespace

// The connected lambda holds `this`, so it must not outlive the object.
TQtClipboard::~TQtClipboard() { QObject::disconnect(changed_); }

void TQtClipboard::Assign(TImage* picture, const std::vector<TClipboardData>& data) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // An empty connection tests false, so only the first Assign connects.
  if (!changed_) {
    changed_ =
        QObject::connect(clipboard, &QClipboard::dataChanged, [this] { holdsCopy_ = false; });
  }
  auto* mime = new QMimeData;
  if (picture != nullptr) mime->setData(QStringLiteral("image/png"), BitmapPng(*picture));
  for (const TClipboardData& d : data) {
    if (IsPlainText(d.Format)) {
      // As text, so that the window system offers it under every name of plain text it knows.
      mime->setText(QString::fromUtf8(d.Bytes.data(), static_cast<qsizetype>(d.Bytes.size())));
    } else {
      mime->setData(FormatName(d.Format),
                    QByteArray(d.Bytes.data(), static_cast<qsizetype>(d.Bytes.size())));
    }
  }
  clipboard->setMimeData(mime);  // which takes it over, and says the clipboard changed
  copied_ = data;
  copiedPicture_ = picture != nullptr;
  // Set after setMimeData, whose change signal clears the flag through the lambda above.
  holdsCopy_ = true;
}

TClipboardRead TQtClipboard::Read(const std::vector<std::string_view>& formats,
                                  std::size_t maxBytes) {
  if (holdsCopy_ && QGuiApplication::clipboard()->ownsClipboard()) {
    auto entry = [&](std::string_view format) {
      return std::find_if(copied_.begin(), copied_.end(),
                          [&](const TClipboardData& d) { return d.Format == format; });
    };
    auto sizeOf = [&](std::string_view format) -> std::optional<std::size_t> {
      const auto it = entry(format);
      if (it == copied_.end()) return std::nullopt;
      return it->Bytes.size();
    };
    // Looks the entry up unchecked, so it may be asked only for a format that sizeOf found. It
    // returns a copy, leaving copied_ whole for the next paste.
    auto bytesOf = [&](std::string_view format) { return entry(format)->Bytes; };
    auto hasPicture = [&] {
      // The PNG made from Assign's picture is not in copied_, so copiedPicture_ speaks for it.
      return copiedPicture_ || std::any_of(copied_.begin(), copied_.end(),
                                           [](const auto& d) { return IsPictureFormat(d.Format); });
    };
    return ReadHeldEntry(formats, maxBytes, sizeOf, bytesOf, hasPicture);
  }
  // Any result here is final; only nullopt goes on to Qt.
  if (std::optional<TClipboardRead> read = ReadX11Clipboard(formats, maxBytes)) return *read;
  return ReadMime(Current(), formats, maxBytes);
}
