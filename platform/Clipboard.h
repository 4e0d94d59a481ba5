// The clipboard: what leaves the program for other programs and comes back from them. One entry at
// a time, offered in several formats named by MIME type; the backend (WidgetSet.h) provides it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TImage;

/// Bytes offered under one MIME type.
struct TClipboardData {
  std::string Format;  ///< a MIME type, "text/plain" for plain text (UTF-8)
  std::string Bytes;
};

/// The window system's clipboard.
class TClipboard {
 public:
  virtual ~TClipboard() = default;

  /// Replaces what the clipboard holds with one entry: the bitmap of `picture` exactly as the
  /// window shows it, as image/png at the bitmap's device pixel ratio (no picture when nullptr),
  /// and each of `data` under its own type.
  virtual void Assign(TImage* picture, const std::vector<TClipboardData>& data) = 0;
  /// Whether the clipboard offers that MIME type.
  virtual bool HasFormat(std::string_view format) = 0;
  /// The bytes offered under that MIME type; empty when it offers none. text/plain comes as
  /// UTF-8 whatever the other program's encoding.
  virtual std::string Data(std::string_view format) = 0;
  /// Whether the clipboard holds a picture, in any image format.
  virtual bool HasPicture() = 0;
};

/// The clipboard of the application object's backend.
TClipboard& Clipboard();
