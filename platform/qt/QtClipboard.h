// The clipboard of the Qt backend: QClipboard, with one QMimeData per entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Clipboard.h"

/// The system clipboard through QGuiApplication::clipboard(); needs the running QApplication.
class TQtClipboard : public TClipboard {
 public:
  void Assign(TImage* picture, const std::vector<TClipboardData>& data) override;
  bool HasFormat(std::string_view format) override;
  std::string Data(std::string_view format) override;
  bool HasPicture() override;
};
