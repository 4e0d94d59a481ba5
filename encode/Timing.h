// When each frame of an animation starts, in the whole units a format stores its delays in.
#pragma once

#include <cstdint>

namespace encode {

/// Frame rates an animation may have, in frames a second.
inline constexpr int kMinFrameRate = 1;
inline constexpr int kMaxFrameRate = 60;

/// Start of frame `index` at `rate` frames a second, in units of 1/unitsPerSecond s: the exact
/// start index / rate rounded down, so a frame never starts before its time nor a whole unit late.
inline std::int64_t FrameStart(std::int64_t index, int rate, int unitsPerSecond) {
  return index * unitsPerSecond / rate;
}

/// How long frame `index` is shown, in the same units: the spread of whole units whose running sum
/// keeps every start within one unit of the exact one (12 a second in hundredths: 8, 8, 9, ...).
inline int FrameDelay(std::int64_t index, int rate, int unitsPerSecond) {
  return static_cast<int>(FrameStart(index + 1, rate, unitsPerSecond) -
                          FrameStart(index, rate, unitsPerSecond));
}

/// GIF delays are hundredths of a second, WebP's and sprite sheets' milliseconds.
inline constexpr int kGifUnitsPerSecond = 100;
inline constexpr int kMillisecondsPerSecond = 1000;
/// The shortest GIF delay that players show as it is: browsers and Qt show 0 and 1 as 10.
inline constexpr int kGifShortestDelay = 2;

}  // namespace encode
