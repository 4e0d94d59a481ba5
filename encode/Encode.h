// Animations and still pictures written from frames rendered one at a time, into a stream of
// bytes: animated GIF, animated PNG, animated lossless WebP, a PNG per frame, a sprite sheet.
// Plain C++; no call throws. At most a few frames' bitmaps are held at once, whatever the count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace encode {

/// The frames of an animation, all of one size, drawn on demand.
class TFrameSource {
 public:
  virtual ~TFrameSource() = default;
  /// How many frames there are.
  virtual int Count() const = 0;
  /// Size of every frame in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  /// Fills `rgba` (Width() * Height() * 4 bytes, rows top down, red, green, blue, alpha, the
  /// colour not multiplied by alpha) with frame `index`, 0 <= index < Count().
  virtual void Render(int index, std::span<std::uint8_t> rgba) = 0;
};

/// Where the encoded bytes go, in order.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  /// Appends `bytes`; false if they could not be written, which ends the encoding with an error.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  /// Whether Overwrite works: a file can go back, a pipe cannot.
  virtual bool CanOverwrite() const { return false; }
  /// Replaces bytes already written, from `offset` on; false if that failed.
  virtual bool Overwrite(std::uint64_t /*offset*/, std::span<const std::uint8_t> /*bytes*/) {
    return false;
  }
};

/// A sink that keeps everything in memory.
class TMemorySink : public TByteSink {
 public:
  std::vector<std::uint8_t> Bytes;
  bool Write(std::span<const std::uint8_t> bytes) override {
    Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    return true;
  }
  bool CanOverwrite() const override { return true; }
  bool Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    if (offset + bytes.size() > Bytes.size()) return false;
    std::copy(bytes.begin(), bytes.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
  }
};

/// Why an encoding failed, as one phrase; empty when it succeeded.
using TError = std::string;

struct TAnimationOptions {
  /// Frames a second, kMinFrameRate to kMaxFrameRate.
  int FrameRate = 12;
  /// Off, every pixel must be opaque and the output stores no alpha; on, the frames may be
  /// transparent anywhere (a GIF keeps a pixel only where its alpha is at least 128).
  bool Transparent = false;
};

/// What a GIF encoding measured: the largest difference of one channel of any opaque pixel of any
/// frame, as a decoder shows it, from the source frame's (0 where every changed rectangle had
/// at most 256 colours, 255 with a transparent background).
struct TGifReport {
  int LargestColourError = 0;
};

/// An animated GIF looping forever: palettes of the frames' own colours, each frame the
/// rectangle that changed, delays in hundredths spread so that no frame starts 1/100 s off.
/// Players show a delay under 2/100 s as 1/10 s, so above 50 frames a second the frames that
/// would be shown for less are left out (GifShownFrames), and the others keep their times.
TError EncodeGif(TFrameSource& frames, const TAnimationOptions& options, TByteSink& out,
                 TGifReport* report = nullptr);

/// The frames, of `count` at `rate` frames a second, that a GIF shows: each for at least 2/100 s
/// from its own start, the frames due meanwhile left out; all of them up to 50 frames a second.
std::vector<int> GifShownFrames(int count, int rate);

/// An animated PNG looping forever, lossless, each frame shown for exactly 1/rate s.
TError EncodeApng(TFrameSource& frames, const TAnimationOptions& options, TByteSink& out);

/// How hard libwebp works on each frame of a lossless WebP: method 0 to 6, quality 0 to 100
/// (for lossless both trade time for size). The default is the least effort that made the
/// export benchmark's animation no larger than libwebp's own default (method 4, quality 75).
struct TWebPEffort {
  int Method = 3;
  int Quality = 70;
  /// Where the sink can overwrite, the frames go through the encoder in segments, of this many
  /// frames first and then of about SegmentBytes encoded bytes each, which bounds what is held.
  int FirstSegmentFrames = 128;
  std::size_t SegmentBytes = std::size_t{16} << 20;
};

/// A lossless animated WebP looping forever, delays in milliseconds spread as the GIF's are.
/// Held in memory at once where `out` cannot overwrite; else about TWebPEffort::SegmentBytes.
TError EncodeWebP(TFrameSource& frames, const TAnimationOptions& options, TByteSink& out,
                  TWebPEffort effort = {});

/// One PNG of `rgba` (width * height * 4 bytes, straight alpha), with an alpha channel when
/// `alpha` is set (else every pixel must be opaque).
TError EncodePng(std::span<const std::uint8_t> rgba, int width, int height, bool alpha,
                 TByteSink& out);

/// File name of frame `index` (from 0) of a PNG sequence: `stem-0001.png` for the first, with
/// more digits where `count` needs them.
std::string SequenceName(std::string_view stem, int index, int count);

/// Renders every frame and hands each one's PNG, named by SequenceName, to `write`, which stores
/// it and returns an empty error or why it could not; the first error ends the sequence.
TError EncodePngSequence(
    TFrameSource& frames, const TAnimationOptions& options, std::string_view stem,
    const std::function<TError(const std::string& name, std::span<const std::uint8_t> png)>& write);

/// Where frame `index` lies on a sprite sheet of `count` frames of that size: a grid of
/// ceil(sqrt(count)) columns, filled row by row.
struct TSheetLayout {
  int Columns = 0;
  int Rows = 0;
};
TSheetLayout SheetLayout(int count);

/// A sprite sheet: every frame in one PNG (`sheet`), and a JSON description (`json`) in the
/// widely used layout of a "frames" array (each with filename, frame rectangle, rotated,
/// trimmed, spriteSourceSize, sourceSize and duration in milliseconds) and a "meta" object (app,
/// version, image, format, size, scale). `imageName` is the sheet's file name as the JSON
/// refers to it, `stem` the name each frame is given.
TError EncodeSpriteSheet(TFrameSource& frames, const TAnimationOptions& options,
                         std::string_view imageName, std::string_view stem, TByteSink& sheet,
                         TByteSink& json);

}  // namespace encode
