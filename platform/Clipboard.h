// The clipboard: what leaves the program for other programs and comes back from them. One entry at
// a time, offered in several formats named by MIME type; the backend (WidgetSet.h) provides it.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TImage;

/// Bytes offered under one MIME type.
struct TClipboardData {
  std::string Format;  ///< a MIME type, "text/plain" for plain text (UTF-8)
  std::string Bytes;
};

/// What a read of the clipboard gave.
struct TClipboardRead {
  enum class TResult {
    Read,        ///< Bytes hold what it offers under Format
    NotOffered,  ///< it offers none of the formats asked for
    TooLong,     ///< it offers more under Format than the read would take; Size says how much
    NoAnswer,    ///< the program that holds it did not answer in time, or went away while it did
  };
  TResult Result = TResult::NotOffered;
  std::string Format;    ///< the format read, of those asked for; when Read or TooLong
  std::string Bytes;     ///< when Read
  std::size_t Size = 0;  ///< when TooLong: the bytes it holds, as far as the owner tells
  bool SizeAtLeast = false;  ///< when TooLong: Size is only the least it holds (sent in parts)
  bool Picture = false;  ///< when NotOffered: whether it offers a picture, in any image format
};

/// The longest a read waits for the program that holds the clipboard, in all.
inline constexpr std::chrono::milliseconds kClipboardWait{5000};

/// The window system's clipboard.
class TClipboard {
 public:
  virtual ~TClipboard() = default;

  /// Replaces what the clipboard holds with one entry: the bitmap of `picture` exactly as the
  /// window shows it, as image/png at the bitmap's device pixel ratio (no picture when nullptr),
  /// and each of `data` under its own type.
  virtual void Assign(TImage* picture, const std::vector<TClipboardData>& data) = 0;
  /// The bytes of the first of `formats` (MIME types, the preferred first) that the clipboard
  /// offers, if they are at most `maxBytes`. What this program copied itself is read without
  /// asking anyone. On X11 another program that holds the clipboard is asked once what it offers
  /// and once for those bytes, waited for kClipboardWait at most in all while the window keeps
  /// painting and keeps its input for after the read, and no more than about `maxBytes` are
  /// taken in; elsewhere the window system's own rules hold, and a long entry is taken in whole
  /// before it is refused. text/plain comes as UTF-8 whatever the other program's encoding.
  virtual TClipboardRead Read(const std::vector<std::string_view>& formats,
                              std::size_t maxBytes) = 0;
};

/// A read of an entry this process holds: the first of `formats` for which `sizeOf` gives a size,
/// its bytes from `bytesOf` when they are at most `maxBytes`; or none, with `hasPicture()`.
template <class SizeOf, class BytesOf, class HasPicture>
TClipboardRead ReadHeldEntry(const std::vector<std::string_view>& formats, std::size_t maxBytes,
                             SizeOf sizeOf, BytesOf bytesOf, HasPicture hasPicture) {
  TClipboardRead read;
  for (std::string_view format : formats) {
    const std::optional<std::size_t> size = sizeOf(format);
    if (!size) continue;
    read.Format = format;
    if (*size > maxBytes) {
      read.Result = TClipboardRead::TResult::TooLong;
      read.Size = *size;
    } else {
      read.Result = TClipboardRead::TResult::Read;
      read.Bytes = bytesOf(format);
    }
    return read;
  }
  read.Picture = hasPicture();
  return read;
}

/// The clipboard of the application object's backend.
TClipboard& Clipboard();
