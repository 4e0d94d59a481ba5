// Decoders the encoders do not write with: Qt's own GIF and PNG readers, apngdis (a Debian tool)
// for animated PNG, libwebp's demuxing animation decoder for WebP. Each gives whole frames.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace encode_test {

struct TDecodedFrame {
  std::vector<std::uint8_t> Rgba;  ///< whole frame, straight alpha
  int Width = 0;
  int Height = 0;
  /// When the frame starts being shown, in milliseconds from the start.
  std::int64_t StartMs = 0;
};

struct TDecoded {
  std::string Error;  ///< empty when the file was read
  std::vector<TDecodedFrame> Frames;
  /// The frames' delays as the file states them, in the decoder's units, where it tells them:
  /// numerator and denominator of seconds.
  std::vector<std::pair<std::int64_t, std::int64_t>> Delays;
};

/// An animated GIF, through Qt's GIF reader (delays in milliseconds, as Qt gives them).
TDecoded DecodeGif(std::span<const std::uint8_t> bytes);
/// A still PNG through Qt's PNG reader.
TDecoded DecodePng(std::span<const std::uint8_t> bytes);
/// An animated PNG through apngdis, frames and delays as it writes them out.
TDecoded DecodeApng(std::span<const std::uint8_t> bytes);
/// An animated WebP through WebPAnimDecoder.
TDecoded DecodeWebP(std::span<const std::uint8_t> bytes);

/// The delays of an animated PNG's fcTL chunks, read from its bytes.
std::vector<std::pair<std::int64_t, std::int64_t>> ApngDelays(std::span<const std::uint8_t> bytes);

}  // namespace encode_test
