// Still and animated PNG, with the chunks written here and the data compressed by zlib: the
// animation chunks (acTL, fcTL, fdAT) are not in Debian's libpng.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Detail.h"
#include "Encode.h"
#include "Timing.h"

namespace encode {

using detail::PutU16;
using detail::PutU32;

namespace {

/// PNG stores sizes in 31 bits.
constexpr std::int64_t kPngMaxSide = 0x7FFFFFFF;

}  // namespace

// The size, length and opacity checks come before the writer exists, so a refused picture puts
// nothing in `out`. An empty TError means success, here and in the functions below.
TError UnguardedEncodePng(std::span<const std::uint8_t> rgba, int width, int height, bool alpha,
                          TByteSink& out) {
  if (TError e = detail::CheckSize(width, height, kPngMaxSide, "a PNG"); !e.empty()) return e;
  // The rows are read from this buffer by width and height alone, so its length has to match them
  // exactly.
  if (rgba.size() != detail::FrameBytes(width, height)) return "the picture's pixels are missing";
  if (!alpha && !detail::AllOpaque(rgba)) return detail::TransparentPixelError(0);
  detail::TPngWriter png(out);
  png.Signature();
  png.Header(width, height, alpha);
  png.ImageData(rgba, width, {0, 0, width, height}, alpha, nullptr);
  png.End();
  // Results of the single writer calls aren't tested; the writer keeps its state and is asked
  // once, after the last chunk.
  return png.Ok() ? TError{} : png.Error();
}

// Two frame buffers take turns: each frame is compared with the one before it and only the
// rectangle that differs is stored. An opaque animation that meets a transparent pixel stops
// midway, with the earlier chunks already in `out`.
TError UnguardedEncodeApng(TFrameSource& frames, const TAnimationOptions& options, TByteSink& out) {
  if (TError e = detail::CheckAnimation(frames, options, kPngMaxSide, "an animated PNG");
      !e.empty()) {
    return e;
  }
  const int width = frames.Width();
  const int height = frames.Height();
  const bool alpha = options.Transparent;
  std::vector<std::uint8_t> now(detail::FrameBytes(width, height));
  std::vector<std::uint8_t> before(now.size());

  detail::TPngWriter png(out);
  png.Signature();
  png.Header(width, height, alpha);
  std::vector<std::uint8_t> data;
  // The frame count is written ahead of the frames, so Count() has to stay the same throughout the
  // export.
  PutU32(data, static_cast<std::uint32_t>(frames.Count()));
  PutU32(data, 0);  // plays forever
  png.Chunk("acTL", data);

  // fcTL and fdAT chunks share one unbroken run of numbers. Frame 0 stores its pixels in IDAT,
  // which carries no number, so it passes null below; later frames pass the counter's address.
  std::uint32_t sequence = 0;
  for (int index = 0; index < frames.Count() && png.Ok(); ++index) {
    frames.Render(index, now);
    if (!alpha && !detail::AllOpaque(now)) return detail::TransparentPixelError(index);
    // Each frame replaces its rectangle (blend "source") and leaves it (dispose "none"), so the
    // rectangle that changed is all it needs, transparent pixels included.
    detail::TBox box{0, 0, width, height};
    // Frame 0 has nothing to be compared with and keeps the full canvas, which the format requires
    // of a first frame stored in IDAT.
    if (index > 0) {
      box = detail::ChangedBox(before, now, width, height);
      // PNG has no image of zero size, so a frame equal to the last one rewrites its top left
      // pixel unchanged and still takes up its time.
      if (box.Empty()) box = {0, 0, 1, 1};
    }
    data.clear();
    PutU32(data, sequence++);
    PutU32(data, static_cast<std::uint32_t>(box.Width));
    PutU32(data, static_cast<std::uint32_t>(box.Height));
    PutU32(data, static_cast<std::uint32_t>(box.X));
    PutU32(data, static_cast<std::uint32_t>(box.Y));
    // The delay is a fraction of a second, 1 over the frame rate. At 12 a second it is exactly
    // 1/12, so the spreading of rounded delays that FrameDelay does isn't needed here.
    PutU16(data, 1);
    PutU16(data, static_cast<std::uint16_t>(options.FrameRate));
    data.push_back(0);  // dispose: none
    data.push_back(0);  // blend: source
    png.Chunk("fcTL", data);
    png.ImageData(now, width, box, alpha, index == 0 ? nullptr : &sequence);
    // The frame just written becomes `before` without a copy, and the next Render gets the older
    // buffer.
    now.swap(before);
  }
  png.End();
  return png.Ok() ? TError{} : png.Error();
}

// Numbers start at 1 and are padded to four digits, or to as many as `count` has, so that names
// sort in frame order. Index 0 of 12 gives "-0001.png" after the stem, index 41 of 12000 gives
// "-00042.png".
std::string SequenceName(std::string_view stem, int index, int count) {
  const int digits = std::max<int>(4, static_cast<int>(std::to_string(count).size()));
  std::string number = std::to_string(index + 1);
  // The clamp at 0 matters for a number longer than `digits`: a negative difference would turn
  // into a huge std::size_t.
  number.insert(
      0, static_cast<std::size_t>(std::max<int>(0, digits - static_cast<int>(number.size()))), '0');
  return std::string(stem) + "-" + number + ".png";
}

// Each frame becomes a complete PNG in memory before `write` gets it. The span points into a
// buffer that is reused, so `write` must not keep it after returning. Its error ends the export
// and is passed on unchanged.
TError UnguardedEncodePngSequence(
    TFrameSource& frames, const TAnimationOptions& options, std::string_view stem,
    const std::function<TError(const std::string& name, std::span<const std::uint8_t> png)>&
        write) {
  if (TError e = detail::CheckAnimation(frames, options, kPngMaxSide, "a PNG"); !e.empty()) {
    return e;
  }
  const int width = frames.Width();
  const int height = frames.Height();
  std::vector<std::uint8_t> rgba(detail::FrameBytes(width, height));
  TMemorySink png;
  for (int index = 0; index < frames.Count(); ++index) {
    frames.Render(index, rgba);
    // EncodePng makes this test too, but it reports index 0 whatever the frame; testing here names
    // the right one.
    if (!options.Transparent && !detail::AllOpaque(rgba)) {
      return detail::TransparentPixelError(index);
    }
    png.Bytes.clear();
    if (TError e = EncodePng(rgba, width, height, options.Transparent, png); !e.empty()) return e;
    if (TError e = write(SequenceName(stem, index, frames.Count()), png.Bytes); !e.empty()) {
      return e;
    }
  }
  return {};
}

// Finds the fewest columns whose square holds `count`, then as many rows as are needed. Ten frames
// give 4 columns and (10 + 3) / 4 = 3 rows, with two cells left over. `count` must be at least 1,
// since the rows are divided by the columns.
TSheetLayout SheetLayout(int count) {
  // The floating-point root is only a first guess; the two loops settle it in whole numbers, down
  // and then up.
  int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  while (columns > 1 && (columns - 1) * (columns - 1) >= count) --columns;
  while (columns * columns < count) ++columns;
  return {columns, (count + columns - 1) / columns};
}

namespace {

/// A sheet holds a whole row of frames while it writes their pixel rows out.
constexpr std::size_t kMaxSheetRowBytes = std::size_t{256} << 20;

void JsonString(std::string& json, std::string_view text) {
  json += '"';
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // below; as unsigned they are copied through unchanged, which keeps UTF-8 intact.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (u < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      json += "\\u00";
      json += kHex[u >> 4];
      json += kHex[u & 15];
    } else {
      json += c;
    }
  }
  json += '"';
}

std::string Rect(int x, int y, int w, int h) {
  return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
         ",\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) + "}";
}

}  // namespace

// The image is finished before any JSON is written, so a failed sheet leaves `json` untouched.
TError UnguardedEncodeSpriteSheet(TFrameSource& frames, const TAnimationOptions& options,
                                  std::string_view imageName, std::string_view stem,
                                  TByteSink& sheet, TByteSink& json) {
  if (TError e = detail::CheckAnimation(frames, options, kPngMaxSide, "a sprite sheet");
      !e.empty()) {
    return e;
  }
  const int count = frames.Count();
  const int width = frames.Width();
  const int height = frames.Height();
  const TSheetLayout grid = SheetLayout(count);
  // Multiplied in 64 bits, because columns times width can exceed an int before the limit is
  // tested.
  const std::int64_t sheet_width = std::int64_t{grid.Columns} * width;
  const std::int64_t sheet_height = std::int64_t{grid.Rows} * height;
  // The sides are tested first, which bounds the product after them. For 1920 x 1080 frames, 32
  // columns take 265,420,800 bytes and pass, while 33 go over the limit.
  if (sheet_width > kPngMaxSide || sheet_height > kPngMaxSide ||
      static_cast<std::size_t>(sheet_width) * static_cast<std::size_t>(height) * 4 >
          kMaxSheetRowBytes) {
    return "a sprite sheet of " + std::to_string(count) + " frames of " + std::to_string(width) +
           " x " + std::to_string(height) +
           " pixels is too large: export fewer frames or a "
           "smaller size";
  }
  const bool alpha = options.Transparent;
  const auto row_pixels = static_cast<std::size_t>(sheet_width);
  std::vector<std::uint8_t> band(row_pixels * static_cast<std::size_t>(height) * 4);
  std::vector<std::uint8_t> frame(detail::FrameBytes(width, height));

  detail::TPngWriter png(sheet);
  png.Signature();
  png.Header(static_cast<int>(sheet_width), static_cast<int>(sheet_height), alpha);
  // The whole sheet is one image, fed a pixel row at a time, so only one row of cells is in memory
  // at once.
  png.BeginImage(static_cast<int>(sheet_width), alpha, nullptr);
  for (int row = 0; row < grid.Rows && png.Ok(); ++row) {
    // Cells past the last frame are the background: white, or clear.
    std::fill(band.begin(), band.end(), alpha ? 0 : 255);
    for (int column = 0; column < grid.Columns; ++column) {
      const int index = row * grid.Columns + column;
      // Reached only in the last row; the cells left keep the fill.
      if (index >= count) break;
      frames.Render(index, frame);
      if (!alpha && !detail::AllOpaque(frame)) return detail::TransparentPixelError(index);
      for (int y = 0; y < height; ++y) {
        // Copies one pixel row of the frame into its cell. With 100-pixel frames in 4 columns, row
        // 3 of column 2 starts at (3 * 400 + 200) * 4 = byte 5600.
        std::memcpy(band.data() + (static_cast<std::size_t>(y) * row_pixels +
                                   static_cast<std::size_t>(column) * width) *
                                      4,
                    frame.data() + static_cast<std::size_t>(y) * width * 4,
                    static_cast<std::size_t>(width) * 4);
      }
    }
    for (int y = 0; y < height && png.Ok(); ++y) {
      png.AddRow(band.data() + static_cast<std::size_t>(y) * row_pixels * 4);
    }
  }
  png.EndImage();
  png.End();
  if (!png.Ok()) return png.Error();

  std::string text = "{\"frames\":[\n";
  for (int index = 0; index < count; ++index) {
    // Has to match the order the cells were filled in: with 4 columns, index 6 is column 2 of row
    // 1.
    const int x = index % grid.Columns * width;
    const int y = index / grid.Columns * height;
    text += "{\"filename\":";
    JsonString(text, SequenceName(stem, index, count));
    // Durations are whole milliseconds that don't drift: at 12 a second they run 83, 83, 84, and
    // twelve frames add up to 1000.
    text +=
        ",\"frame\":" + Rect(x, y, width, height) +
        ",\"rotated\":false,\"trimmed\":false,\"spriteSourceSize\":" + Rect(0, 0, width, height) +
        ",\"sourceSize\":{\"w\":" + std::to_string(width) + ",\"h\":" + std::to_string(height) +
        "},\"duration\":" +
        std::to_string(FrameDelay(index, options.FrameRate, kMillisecondsPerSecond)) + "}";
    // JSON allows no comma after the last element.
    text += index + 1 < count ? ",\n" : "\n";
  }
  text += "],\n\"meta\":{\"app\":\"stickpose\",\"version\":";
  JsonString(text, STICKPOSE_ENCODE_VERSION);
  text += ",\"image\":";
  JsonString(text, imageName);
  text += alpha ? ",\"format\":\"RGBA8888\"" : ",\"format\":\"RGB888\"";
  text += ",\"size\":{\"w\":" + std::to_string(sheet_width) +
          ",\"h\":" + std::to_string(sheet_height) + "},\"scale\":\"1\"}\n}\n";
  if (!json.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) {
    return detail::kWriteFailed;
  }
  return {};
}

TError EncodePng(std::span<const std::uint8_t> rgba, int width, int height, bool alpha,
                 TByteSink& out) {
  // The lambda holds its arguments by reference, so it has to run before this call returns; the
  // same goes for the three functions below.
  return detail::Guarded([&]() { return UnguardedEncodePng(rgba, width, height, alpha, out); });
}

TError EncodeApng(TFrameSource& frames, const TAnimationOptions& options, TByteSink& out) {
  return detail::Guarded([&]() { return UnguardedEncodeApng(frames, options, out); });
}

TError EncodePngSequence(TFrameSource& frames, const TAnimationOptions& options,
                         std::string_view stem,
                         const std::function<TError(const std::string& name,
                                                    std::span<const std::uint8_t> png)>& write) {
  return detail::Guarded(
      [&]() { return UnguardedEncodePngSequence(frames, options, stem, write); });
}

TError EncodeSpriteSheet(TFrameSource& frames, const TAnimationOptions& options,
                         std::string_view imageName, std::string_view stem, TByteSink& sheet,
                         TByteSink& json) {
  return detail::Guarded(
      [&]() { return UnguardedEncodeSpriteSheet(frames, options, imageName, stem, sheet, json); });
}

}  // namespace encode
