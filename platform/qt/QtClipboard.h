// The clipboard of the Qt backend: QClipboard, with one QMimeData per entry. On X11 another
// program's entry is read by X11Clipboard, which bounds the wait and the bytes taken in.
#pragma once

#include <QMetaObject>
#include <string>
#include <string_view>
#include <vector>

#include "Clipboard.h"


/// The system clipboard through QGuiApplication::clipboard(); needs the running QApplication.
class TQtClipboard : public TClipboard {
 public:
  TQtClipboard() = default;
  TQtClipboard(const TQtClipboard&) = delete;
  TQtClipboard& operator=(const TQtClipboard&) = delete;
  ~TQtClipboard() override;

  void Assign(TImage* picture, const std::vector<TClipboardData>& data) override;
  TClipboardRead Read(const std::vector<std::string_view>& formats, std::size_t maxBytes) override;

 private:
  // What this program put on the clipboard last, kept until the clipboard changes, so that a
  // paste of it asks no one.
  std::vector<TClipboardData> copied_;
  bool copiedPicture_ = false;
  bool holdsCopy_ = false;
  QMetaObject::Connection changed_;
};
