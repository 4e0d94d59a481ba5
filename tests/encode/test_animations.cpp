// Every animation format written from small drawn scenes and read back whole by a decoder it is
// not written with, frame by frame against the source frames: identical for animated PNG and
// WebP, within the palette's stated error for GIF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Decoders.h"
#include "Encode.h"
#include "Frames.h"
#include "Timing.h"

namespace {

using encode_test::TBackdrop;
using encode_test::TDecoded;
using encode_test::TSyntheticFrames;

// One row of the scene table. The test runs every row through every format, and builds a new frame
// source from these fields each time it needs one, so no source carries drawing state from one use
// into the next.
struct TScene {
  const char* name;
  int width, height, count;
  TBackdrop backdrop;
  int stillFrom;  // frames from here on repeat this one
  int rate;
};

// 1 << 30 lies above every count here, so in those rows no frame is held still; with 2 and six
// frames the scene stops moving before its end. Rates 12, 24 and 7 do not divide 1,000, so their
// frames cannot all last the same whole number of milliseconds.
const TScene kScenes[] = {
    {"figures on white", 48, 40, 9, TBackdrop::White, 1 << 30, 12},
    {"figures on nothing", 48, 40, 9, TBackdrop::Clear, 1 << 30, 24},
    {"more than 256 colours", 64, 48, 5, TBackdrop::Gradient, 1 << 30, 10},
    {"frames that stop moving", 40, 32, 6, TBackdrop::White, 2, 50},
    {"clear frames that stop moving", 40, 32, 6, TBackdrop::Clear, 2, 7},
    {"a single frame", 30, 20, 1, TBackdrop::White, 1 << 30, 1},
};

/// "" if `decoded` shows `source` within `tolerance` a channel; else where it does not. With
/// `gifAlpha`, alpha is kept only from 128 up and then opaque.
std::string Compare(const std::vector<std::uint8_t>& source,
                    const encode_test::TDecodedFrame& decoded, int width, int height, int tolerance,
                    bool gifAlpha) {
  // The size must match before any pixel is read, because one offset computed from the source's
  // width indexes both buffers.
  if (decoded.Width != width || decoded.Height != height) {
    return "size " + std::to_string(decoded.Width) + " x " + std::to_string(decoded.Height);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Four bytes a pixel, rows without padding: in a frame 48 wide, pixel (5, 2) starts at (2 *
      // 48 + 5) * 4 = 404.
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
      const std::uint8_t* s = &source[at];
      const std::uint8_t* d = &decoded.Rgba[at];
      bool ok = true;
      // A source alpha of 127 must come back as 0 and one of 128 as 255. The colour of a pixel
      // that becomes clear is not compared, since nothing of it shows.
      if (gifAlpha && s[3] < 128) {
        ok = d[3] == 0;
      } else {
        const int alpha = gifAlpha ? 255 : s[3];
        ok = d[3] == alpha;
        // The tolerance covers colour only; alpha has already been compared exactly. The bytes are
        // promoted to int before the subtraction, so 3 - 250 is -247 and does not wrap.
        for (int c = 0; c < 3 && ok; ++c) ok = std::abs(d[c] - s[c]) <= tolerance;
      }
      if (!ok) {
        char text[160];
        // Only the first differing pixel in row order is described, so a frame that is wrong
        // throughout still gives one readable line.
        std::snprintf(text, sizeof text, "pixel (%d, %d): decoded %d %d %d %d, source %d %d %d %d",
                      x, y, d[0], d[1], d[2], d[3], s[0], s[1], s[2], s[3]);
        return text;
      }
    }
  }
  return "";
}

/// A sink that cannot go back, as a pipe.
class TStreamSink : public encode::TByteSink {
 public:
  // Only Write is overridden, so anything else the interface offers keeps the base class's
  // behaviour. The wrapped sink is held by reference and must outlive this object.
  explicit TStreamSink(encode::TByteSink& to) : to_(to) {}
  bool Write(std::span<const std::uint8_t> bytes) override { return to_.Write(bytes); }

 private:
  encode::TByteSink& to_;
};

struct TFormat {
  const char* name;
  // The tolerance is a result of the call: each wrapper sets how far a decoded channel may lie
  // from its source, and the test hands that number to Compare.
  encode::TError (*encode)(TSyntheticFrames&, const encode::TAnimationOptions&, encode::TByteSink&,
                           int& tolerance);
  TDecoded (*decode)(std::span<const std::uint8_t>);
  bool merges;  // may show a repeated frame as one longer frame
  bool gif;
};

const TFormat kFormats[] = {
    {"GIF",
     [](TSyntheticFrames& f, const encode::TAnimationOptions& o, encode::TByteSink& s, int& tol) {
       encode::TGifReport report;
       // Preset to an impossible value: if the encoder left the report untouched, -1 would reach
       // the test and fail its lower bound.
       report.LargestColourError = -1;
       encode::TError e = encode::EncodeGif(f, o, s, &report);
       tol = report.LargestColourError;
       return e;
     },
     encode_test::DecodeGif, false, true},
    {"animated PNG",
     [](TSyntheticFrames& f, const encode::TAnimationOptions& o, encode::TByteSink& s, int& tol) {
       tol = 0;
       return encode::EncodeApng(f, o, s);
     },
     encode_test::DecodeApng, false, false},
    {"WebP",
     [](TSyntheticFrames& f, const encode::TAnimationOptions& o, encode::TByteSink& s, int& tol) {
       tol = 0;
       return encode::EncodeWebP(f, o, s);
     },
     encode_test::DecodeWebP, true, false},
    {"WebP in segments of two frames",
     [](TSyntheticFrames& f, const encode::TAnimationOptions& o, encode::TByteSink& s, int& tol) {
       tol = 0;
       encode::TWebPEffort effort;
       effort.FirstSegmentFrames = 2;
       effort.SegmentBytes = 1;
       return encode::EncodeWebP(f, o, s, effort);
     },
     encode_test::DecodeWebP, true, false},
    {"WebP to a sink that cannot go back",
     [](TSyntheticFrames& f, const encode::TAnimationOptions& o, encode::TByteSink& s, int& tol) {
       tol = 0;
       // The wrapper passes its bytes on to the caller's sink, so this output is decoded from
       // memory like that of the other formats.
       TStreamSink stream(s);
       encode::TWebPEffort effort;
       effort.FirstSegmentFrames = 2;
       return encode::EncodeWebP(f, o, stream, effort);
     },
     encode_test::DecodeWebP, true, false},
};

// Each pair of format and scene is encoded, decoded and compared by time rather than by index,
// because a format may merge repeated frames. The scene is then encoded a second time to show that
// the output depends on nothing but the frames and options.
TEST(Animations, DecodeToTheSourceFramesAtTheirTimes) {
  for (const TFormat& format : kFormats) {
    for (const TScene& scene : kScenes) {
      SCOPED_TRACE(std::string(format.name) + ", " + scene.name);
      const bool clear = scene.backdrop == TBackdrop::Clear;
      TSyntheticFrames frames(scene.width, scene.height, scene.count, scene.backdrop,
                              scene.stillFrom);
      encode::TAnimationOptions options;
      options.FrameRate = scene.rate;
      options.Transparent = clear;
      encode::TMemorySink sink;
      int tolerance = -1;
      ASSERT_EQ(format.encode(frames, options, sink, tolerance), "");
      // One frame at a time, each once, in order.
      std::vector<int> order(static_cast<std::size_t>(scene.count));
      for (int k = 0; k < scene.count; ++k) order[static_cast<std::size_t>(k)] = k;
      EXPECT_EQ(frames.Rendered(), order);
      // The gradient scene has more colours than a GIF palette holds, so only there may the
      // reported error be above 0.
      if (format.gif && scene.backdrop != TBackdrop::Gradient) {
        EXPECT_EQ(tolerance, 0) << "a palette of the frames' own colours is exact";
      }
      EXPECT_GE(tolerance, 0);
      // The encoder reports its own tolerance, so without this ceiling a poor palette could pass
      // simply by admitting a large error.
      EXPECT_LE(tolerance, 32);

      const TDecoded decoded = format.decode(sink.Bytes);
      ASSERT_EQ(decoded.Error, "");
      if (format.merges) {
        ASSERT_GE(decoded.Frames.size(), 1u);
        ASSERT_LE(decoded.Frames.size(), static_cast<std::size_t>(scene.count));
      } else {
        ASSERT_EQ(decoded.Frames.size(), static_cast<std::size_t>(scene.count));
      }
      TSyntheticFrames source(scene.width, scene.height, scene.count, scene.backdrop,
                              scene.stillFrom);
      std::size_t shown = 0;
      for (int k = 0; k < scene.count; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        // The decoded frame on screen when frame k is due.
        const std::int64_t due = encode::FrameStart(k, scene.rate, 1000);
        // Due times only rise, so the index never moves back. At 7 frames a second frames are due
        // at 0, 142, 285, 428 ms and so on; if everything from 285 ms on was merged, the later
        // frames all stay on decoded frame 2, and the size check keeps the index inside the list.
        while (shown + 1 < decoded.Frames.size() && decoded.Frames[shown + 1].StartMs <= due) {
          ++shown;
        }
        if (!format.merges) {
          EXPECT_EQ(shown, static_cast<std::size_t>(k));
        }
        EXPECT_EQ(Compare(encode_test::FrameOf(source, k), decoded.Frames[shown], scene.width,
                          scene.height, tolerance, format.gif && clear),
                  "");
      }
      // The decoder's address tells animated PNG from the rest. Its delays are fractions, so 1/7 s
      // is stored as it is, without the rounding that whole units need.
      if (format.decode == encode_test::DecodeApng) {
        for (const auto& delay : decoded.Delays) {
          EXPECT_EQ(delay, std::make_pair(std::int64_t{1}, std::int64_t{scene.rate}));
        }
      }

      TSyntheticFrames again(scene.width, scene.height, scene.count, scene.backdrop,
                             scene.stillFrom);
      encode::TMemorySink second;
      ASSERT_EQ(format.encode(again, options, second, tolerance), "");
      EXPECT_TRUE(second.Bytes == sink.Bytes) << "the same frames give the same bytes";
    }
  }
}

}  // namespace
