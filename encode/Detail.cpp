/*
 * Validates pictures and animations before encoding, finds the rectangles of pixels that matter in
 * RGBA frames, and writes PNG chunks through zlib. The checks return an empty error when the input
 * is acceptable. The PNG writer expects its caller to keep the format's order: signature, header,
 * image data, end. Within an image, rows pass through a deflate stream into a fixed output buffer,
 * which is sent out as a chunk whenever it fills. The first failure is kept, and later writes then
 * do nothing.
 */
#include "Detail.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Timing.h"

namespace encode::detail {

namespace {

/// Frames larger than this many pixels are refused whatever the format: the encoders hold two or
/// three of them, and a 16384 x 16384 frame is already 1 GiB.
constexpr std::int64_t kMaxPixels = std::int64_t{16384} * 16384;

// Puts a comma wherever the digits left are a multiple of three, so 16384 becomes "16,384". The
// test for '-' keeps -123456 from becoming "-,123,456".
std::string Thousands(std::int64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-') grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

// The side limit is tested before the product, so width * height cannot overflow 64 bits as long
// as maxSide stays below about three billion.
TError CheckSize(std::int64_t width, std::int64_t height, std::int64_t maxSide,
                 const char* format) {
  if (width < 1 || height < 1) {
    return "a picture must be at least 1 x 1 pixel, not " + std::to_string(width) + " x " +
           std::to_string(height);
  }
  if (width > maxSide || height > maxSide) {
    return std::string(format) + " is at most " + Thousands(maxSide) +
           " pixels wide and high, not " + Thousands(width) + " x " + Thousands(height);
  }
  // Both sides can be within the format's limit and still fail here: 20,000 x 10,000 passes,
  // 20,000 x 20,000 does not.
  if (width * height > kMaxPixels) {
    return "a picture of " + Thousands(width) + " x " + Thousands(height) +
           " pixels is more than can be held in memory to encode";
  }
  return {};
}

TError CheckAnimation(const TFrameSource& frames, const TAnimationOptions& options,
                      std::int64_t maxSide, const char* format) {
  if (frames.Count() < 1) return "there are no frames to export";
  if (options.FrameRate < kMinFrameRate || options.FrameRate > kMaxFrameRate) {
    return "the frame rate must be " + std::to_string(kMinFrameRate) + " to " +
           std::to_string(kMaxFrameRate) + " frames a second, not " +
           std::to_string(options.FrameRate);
  }
  return CheckSize(frames.Width(), frames.Height(), maxSide, format);
}

// Both buffers must hold width * height RGBA pixels. Identical frames give a default TBox. Whole
// rows are compared first to find top and bottom, then only the rows between are searched for left
// and right.
TBox ChangedBox(std::span<const std::uint8_t> before, std::span<const std::uint8_t> now, int width,
                int height) {
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  auto row_differs = [&](int y) {
    const std::size_t at = static_cast<std::size_t>(y) * stride;
    return std::memcmp(before.data() + at, now.data() + at, stride) != 0;
  };
  int top = 0;
  while (top < height && !row_differs(top)) ++top;
  if (top == height) return {};
  // No lower bound is needed: row `top` is known to differ, so the loop stops there at the latest.
  int bottom = height - 1;
  while (!row_differs(bottom)) --bottom;
  int left = width;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    const auto* a = before.data() + static_cast<std::size_t>(y) * stride;
    const auto* b = now.data() + static_cast<std::size_t>(y) * stride;
    // Each row is searched only outside the columns already found. With left at 10, the next row
    // looks at columns 0 to 9, and a row without changes there leaves left as it is.
    int x = 0;
    while (x < left && std::memcmp(a + 4 * x, b + 4 * x, 4) == 0) ++x;
    left = std::min(left, x);
    x = width - 1;
    while (x > right && std::memcmp(a + 4 * x, b + 4 * x, 4) == 0) --x;
    right = std::max(right, x);
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

// Bounds the pixels whose alpha is at least `threshold`; if there are none, bottom stays -1 and a
// default TBox is returned.
TBox OpaqueBox(std::span<const std::uint8_t> rgba, int width, int height, std::uint8_t threshold) {
  int left = width;
  int right = -1;
  int top = height;
  int bottom = -1;
  for (int y = 0; y < height; ++y) {
    const auto* row = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      if (row[4 * x + 3] >= threshold) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = y;
      }
    }
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// `index` counts from zero, the message from one.
TError TransparentPixelError(int index) {
  return "frame " + std::to_string(index + 1) +
         " has transparent pixels, and the background was to be opaque";
}

bool AllOpaque(std::span<const std::uint8_t> rgba) {
  for (std::size_t i = 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 255) return false;
  }
  return true;
}

// Frees a stream that EndImage did not get to; EndImage clears z_, so it is not freed twice.
TPngWriter::~TPngWriter() {
  if (z_ != nullptr) {
    auto* z = static_cast<z_stream*>(z_);
    deflateEnd(z);
    delete z;
  }
}

void TPngWriter::Fail(std::string why) {
  if (ok_) error_ = std::move(why);
  ok_ = false;
}

void TPngWriter::Put(std::span<const std::uint8_t> bytes) {
  if (ok_ && !out_.Write(bytes)) Fail(kWriteFailed);
}

void TPngWriter::Signature() {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Put(kSignature);
}

// The CRC covers the type and the data but not the length, hence the skip of four bytes. `data`
// must not point into chunk_, which is cleared first.
void TPngWriter::Chunk(const char type[4], std::span<const std::uint8_t> data) {
  chunk_.clear();
  PutU32(chunk_, static_cast<std::uint32_t>(data.size()));
  chunk_.insert(chunk_.end(), type, type + 4);
  chunk_.insert(chunk_.end(), data.begin(), data.end());
  const uLong crc =
      crc32(crc32(0, nullptr, 0), chunk_.data() + 4, static_cast<uInt>(chunk_.size() - 4));
  PutU32(chunk_, static_cast<std::uint32_t>(crc));
  Put(chunk_);
}

void TPngWriter::Header(int width, int height, bool alpha) {
  std::vector<std::uint8_t> ihdr;
  PutU32(ihdr, static_cast<std::uint32_t>(width));
  PutU32(ihdr, static_cast<std::uint32_t>(height));
  ihdr.push_back(8);                   // bits per channel
  ihdr.push_back(alpha ? 6 : 2);       // RGBA or RGB
  ihdr.insert(ihdr.end(), {0, 0, 0});  // deflate, adaptive filters, no interlace
  Chunk("IHDR", ihdr);
}

void TPngWriter::End() { Chunk("IEND", {}); }

namespace {

/// zlib's level and strategy for PNG data, chosen on drawings of figures (the export benchmark):
/// level 7 is 2 % smaller than 6 there for a quarter more time, 8 another 7 % for twice the time.
/// The rows go unfiltered: flat colours with antialiased edges repeat the rows and runs before
/// them byte for byte, and every predicting filter turns those repeats into differences that
/// match less (the adaptive choice of the least sum made that animation 7 % larger, Paeth alone
/// 22 %).
constexpr int kPngLevel = 7;
constexpr int kPngStrategy = Z_DEFAULT_STRATEGY;
/// The largest IDAT or fdAT chunk written: the compressed data goes out in pieces of this size.
constexpr std::size_t kChunkBytes = 1 << 16;

}  // namespace

// A null `sequence` selects IDAT chunks, otherwise fdAT. z_ holds one stream, so each image must
// be ended before the next begins.
void TPngWriter::BeginImage(int width, bool alpha, std::uint32_t* sequence) {
  alpha_ = alpha;
  bpp_ = alpha ? 4 : 3;
  row_bytes_ = static_cast<std::size_t>(width) * bpp_;
  // One byte more than the pixels, for the filter type that leads each PNG row.
  filtered_.resize(row_bytes_ + 1);
  compressed_.resize(kChunkBytes);
  sequence_ = sequence;
  auto* z = new z_stream{};
  z_ = z;
  if (deflateInit2(z, kPngLevel, Z_DEFLATED, 15, 8, kPngStrategy) != Z_OK) {
    Fail("the compressor could not start");
    return;
  }
  z->next_out = compressed_.data();
  z->avail_out = static_cast<uInt>(kChunkBytes);
}

// Unless `last` is set, only a full buffer is written; the last call writes whatever remains, and
// an empty chunk is never written.
void TPngWriter::Emit(bool last) {
  auto* z = static_cast<z_stream*>(z_);
  const std::size_t produced = kChunkBytes - z->avail_out;
  if (produced == 0 || (!last && z->avail_out != 0)) return;
  std::vector<std::uint8_t>& data = chunk_data_;
  data.clear();
  // The counter belongs to the caller, so numbering can run on across images.
  if (sequence_ != nullptr) PutU32(data, (*sequence_)++);
  data.insert(data.end(), compressed_.data(), compressed_.data() + produced);
  Chunk(sequence_ != nullptr ? "fdAT" : "IDAT", data);
  z->next_out = compressed_.data();
  z->avail_out = static_cast<uInt>(kChunkBytes);
}

// `src` is RGBA in either case; without alpha the fourth byte of each pixel is dropped.
void TPngWriter::AddRow(const std::uint8_t* src) {
  if (!ok_) return;
  auto* z = static_cast<z_stream*>(z_);
  std::uint8_t* row = filtered_.data() + 1;
  filtered_[0] = 0;  // filter: none
  if (alpha_) {
    std::memcpy(row, src, row_bytes_);
  } else {
    const std::size_t pixels = row_bytes_ / 3;
    for (std::size_t x = 0; x < pixels; ++x) {
      row[3 * x] = src[4 * x];
      row[3 * x + 1] = src[4 * x + 1];
      row[3 * x + 2] = src[4 * x + 2];
    }
  }
  z->next_in = filtered_.data();
  z->avail_in = static_cast<uInt>(row_bytes_ + 1);
  // deflate stops early when the output is full, so Emit empties the buffer and the loop feeds it
  // the rest of the row.
  while (z->avail_in != 0 && ok_) {
    deflate(z, Z_NO_FLUSH);
    Emit(false);
  }
}

void TPngWriter::EndImage() {
  auto* z = static_cast<z_stream*>(z_);
  int status = Z_OK;
  // Finishing may take several buffers; each full one is emitted until zlib reports the stream's
  // end. After a failure the loop is skipped, but the stream is still freed.
  while (ok_ && status != Z_STREAM_END) {
    status = deflate(z, Z_FINISH);
    if (status == Z_STREAM_ERROR) Fail("the compressor failed");
    Emit(status == Z_STREAM_END);
  }
  deflateEnd(z);
  delete z;
  z_ = nullptr;
}

// `box` must lie inside the frame. In a frame 100 wide, a box at (10, 2) starts at byte (2 * 100 +
// 10) * 4 = 840.
void TPngWriter::ImageData(std::span<const std::uint8_t> rgba, int frameWidth, TBox box, bool alpha,
                           std::uint32_t* sequence) {
  BeginImage(box.Width, alpha, sequence);
  for (int y = 0; y < box.Height && ok_; ++y) {
    AddRow(rgba.data() + (static_cast<std::size_t>(box.Y + y) * frameWidth + box.X) * 4);
  }
  EndImage();
}

}  // namespace encode::detail
