// What the encoders share: the checks of what they are asked, the rectangle a frame changed, and
// the PNG writer the animated PNG, the sequence and the sheet are made with.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "Encode.h"

namespace encode::detail {

/// An empty error if `frames` and `options` make an animation within a format whose sides are
/// at most `maxSide` pixels; else why not, naming `format`.
TError CheckAnimation(const TFrameSource& frames, const TAnimationOptions& options,
                      std::int64_t maxSide, const char* format);

/// An empty error if a picture of that size fits `format`'s sides and this program's memory.
TError CheckSize(std::int64_t width, std::int64_t height, std::int64_t maxSide, const char* format);

/// Number of bytes of one RGBA frame.
inline std::size_t FrameBytes(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

/// A rectangle of pixels; empty when Width or Height is 0.
struct TBox {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  bool Empty() const { return Width == 0 || Height == 0; }
};

/// The smallest rectangle holding every pixel in which `now` differs from `before` (both RGBA
/// frames of that size); empty if none does.
TBox ChangedBox(std::span<const std::uint8_t> before, std::span<const std::uint8_t> now, int width,
                int height);

/// The smallest rectangle holding every pixel of `rgba` whose alpha is at least `threshold`.
TBox OpaqueBox(std::span<const std::uint8_t> rgba, int width, int height, std::uint8_t threshold);

/// The phrase of a frame that has a transparent pixel where the options asked for none.
TError TransparentPixelError(int index);
/// Whether every pixel of `rgba` is opaque.
bool AllOpaque(std::span<const std::uint8_t> rgba);

/// Writes PNG chunks to a sink and remembers the first failure.
class TPngWriter {
 public:
  explicit TPngWriter(TByteSink& out) : out_(out) {}
  ~TPngWriter();
  TPngWriter(const TPngWriter&) = delete;
  TPngWriter& operator=(const TPngWriter&) = delete;
  /// The eight bytes every PNG begins with.
  void Signature();
  /// One chunk: length, type, data, CRC.
  void Chunk(const char type[4], std::span<const std::uint8_t> data);
  /// IHDR of an 8-bit RGBA (alpha) or RGB picture.
  void Header(int width, int height, bool alpha);
  void End();
  /// Compresses the rows of `box` in the RGBA frame `rgba` of that width into IDAT
  /// chunks, or into fdAT chunks numbered from `*sequence` (which moves on) if that is given.
  void ImageData(std::span<const std::uint8_t> rgba, int frameWidth, TBox box, bool alpha,
                 std::uint32_t* sequence);
  /// The same a row at a time: BeginImage, then AddRow with each row's `width` RGBA pixels from
  /// the top, then EndImage.
  void BeginImage(int width, bool alpha, std::uint32_t* sequence);
  void AddRow(const std::uint8_t* rgba);
  void EndImage();
  /// Whether every write so far went through.
  bool Ok() const { return ok_; }
  /// The phrase of the first failure.
  const std::string& Error() const { return error_; }

 private:
  void Fail(std::string why);
  void Put(std::span<const std::uint8_t> bytes);

  TByteSink& out_;
  bool ok_ = true;
  std::string error_;
  void Emit(bool last);

  std::vector<std::uint8_t> filtered_;
  std::size_t row_bytes_ = 0;
  std::size_t bpp_ = 4;
  bool alpha_ = true;
  std::uint32_t* sequence_ = nullptr;
  void* z_ = nullptr;
  std::vector<std::uint8_t> compressed_;
  std::vector<std::uint8_t> chunk_;
  std::vector<std::uint8_t> chunk_data_;
};

/// What `encode` returns, or the phrase of an exception thrown through it (memory that ran out, a
/// frame source or sink that threw), so that none leaves the encoders.
template <typename Encode>
TError Guarded(Encode encode) {
  try {
    return encode();
  } catch (const std::bad_alloc&) {
    return "there is not enough memory to encode the frames";
  } catch (const std::exception& e) {
    return std::string("the export failed: ") + e.what();
  } catch (...) {
    return "the export failed";
  }
}

/// The phrase of a sink that refused bytes.
inline constexpr const char* kWriteFailed = "the output could not be written";

/// Big-endian bytes, as PNG stores numbers.
inline void PutU32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(static_cast<std::uint8_t>(x >> 24));
  v.push_back(static_cast<std::uint8_t>(x >> 16));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
  v.push_back(static_cast<std::uint8_t>(x));
}
inline void PutU16(std::vector<std::uint8_t>& v, std::uint16_t x) {
  v.push_back(static_cast<std::uint8_t>(x >> 8));
  v.push_back(static_cast<std::uint8_t>(x));
}

}  // namespace encode::detail
