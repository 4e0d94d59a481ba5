// Frame timing: the spread of whole delay units on its own, and as decoders read it back from
// the written files, for every frame rate over 1,000 frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Decoders.h"
#include "Encode.h"
#include "Timing.h"

namespace {

using encode::FrameDelay;

TEST(FrameTiming, SpreadsWholeUnits) {
  struct Case {
    const char* name;
    int rate;
    int units;
    std::vector<int> delays;
  };
  const Case cases[] = {
      {"12 fps in hundredths", 12, 100, {8, 8, 9, 8, 8, 9, 8, 8, 9}},
      {"25 fps in hundredths", 25, 100, {4, 4, 4, 4}},
      {"60 fps in hundredths", 60, 100, {1, 2, 2, 1, 2, 2}},
      {"60 fps in milliseconds", 60, 1000, {16, 17, 17, 16, 17, 17}},
      {"7 fps in milliseconds", 7, 1000, {142, 143, 143, 143, 143, 143, 143, 142}},
      {"1 fps in hundredths", 1, 100, {100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> got;
    for (std::size_t k = 0; k < c.delays.size(); ++k) {
      got.push_back(FrameDelay(static_cast<std::int64_t>(k), c.rate, c.units));
    }
    EXPECT_EQ(got, c.delays);
  }
}

/// 1,000 frames of two pixels that differ from every other frame, so that no encoder merges two.
class TCounterFrames : public encode::TFrameSource {
 public:
  int Count() const override { return 1000; }
  int Width() const override { return 2; }
  int Height() const override { return 1; }
  void Render(int index, std::span<std::uint8_t> rgba) override {
    const std::uint8_t p[8] = {static_cast<std::uint8_t>(index % 256), 0, 0, 255,
                               static_cast<std::uint8_t>(index / 256), 0, 0, 255};
    std::copy(std::begin(p), std::end(p), rgba.begin());
  }
};

/// Each shown frame's source index and start in seconds, as a decoder reads them back, and when
/// the last one ends.
struct TShown {
  std::vector<std::pair<int, long double>> Starts;
  long double End = 0;
};

/// The 1,000 counter frames at `rate`, written by `encoder`.
template <typename Encoder>
std::vector<std::uint8_t> Encoded(Encoder encoder, int rate) {
  TCounterFrames frames;
  encode::TMemorySink sink;
  encode::TAnimationOptions options;
  options.FrameRate = rate;
  EXPECT_EQ(encoder(frames, options, sink), "");
  return sink.Bytes;
}

/// The frames decoded, each known by its pixels, with their delays summed as exact fractions.
TShown Shown(const encode_test::TDecoded& decoded) {
  EXPECT_EQ(decoded.Error, "");
  TShown shown;
  for (std::size_t k = 0; k < decoded.Frames.size(); ++k) {
    const auto& rgba = decoded.Frames[k].Rgba;
    shown.Starts.emplace_back(rgba[0] + 256 * rgba[4], shown.End);
    shown.End += static_cast<long double>(decoded.Delays[k].first) /
                 static_cast<long double>(decoded.Delays[k].second);
  }
  return shown;
}

TShown GifShown(int rate) {
  return Shown(encode_test::DecodeGif(
      Encoded([](auto& f, auto& o, auto& s) { return encode::EncodeGif(f, o, s); }, rate)));
}

TShown WebPShown(int rate) {
  return Shown(encode_test::DecodeWebP(
      Encoded([](auto& f, auto& o, auto& s) { return encode::EncodeWebP(f, o, s); }, rate)));
}

TShown ApngShown(int rate) {
  return Shown(encode_test::DecodeApng(
      Encoded([](auto& f, auto& o, auto& s) { return encode::EncodeApng(f, o, s); }, rate)));
}

TEST(FrameTiming, DecodedStartsStayWithinOneUnitOverAThousandFramesAtEveryRate) {
  struct Case {
    const char* name;
    long double unit;  // seconds
    TShown (*shown)(int rate);
  };
  const Case cases[] = {
      {"GIF through Qt's reader", 0.01L, GifShown},
      {"WebP through WebPAnimDecoder", 0.001L, WebPShown},
      {"animated PNG through apngdis", 0, ApngShown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    long double worst = 0;
    int worst_rate = 0;
    for (int rate = encode::kMinFrameRate; rate <= encode::kMaxFrameRate; ++rate) {
      SCOPED_TRACE(rate);
      const TShown shown = c.shown(rate);
      // Every frame, but for a GIF above 50 a second those it cannot show for 2/100 s.
      std::vector<int> expected;
      if (c.shown == GifShown) {
        expected = encode::GifShownFrames(1000, rate);
      } else {
        for (int k = 0; k < 1000; ++k) expected.push_back(k);
      }
      std::vector<int> indices;
      for (const auto& [index, start] : shown.Starts) {
        indices.push_back(index);
        const long double drift = start - static_cast<long double>(index) / rate;
        // Never late, and early by less than one unit (exact to rounding for the fractions).
        EXPECT_LE(drift, 1e-12L);
        EXPECT_GT(drift, -c.unit - 1e-12L);
        worst = std::max(worst, -drift);
        if (-drift == worst) worst_rate = rate;
      }
      EXPECT_EQ(indices, expected);
      EXPECT_NEAR(static_cast<double>(shown.End), 1000.0 / rate,
                  static_cast<double>(c.unit) + 1e-9);
    }
    std::printf("%s: worst drift over 1,000 frames %.6Lf s (at %d fps)\n", c.name, worst,
                worst_rate);
    ::testing::Test::RecordProperty(c.name, std::to_string(static_cast<double>(worst)));
  }
}

TEST(FrameTiming, GifLeavesOutOnlyFramesShorterThanPlayersShow) {
  // Up to 50 a second every frame is shown; above, no frame for less than 2/100 s.
  for (int rate = encode::kMinFrameRate; rate <= encode::kMaxFrameRate; ++rate) {
    SCOPED_TRACE(rate);
    const std::vector<int> shown = encode::GifShownFrames(1000, rate);
    if (rate <= 50) {
      EXPECT_EQ(shown.size(), 1000u);
    }
    for (std::size_t k = 0; k < shown.size(); ++k) {
      const int next = k + 1 < shown.size() ? shown[k + 1] : 1000;
      const std::int64_t delay =
          encode::FrameStart(next, rate, 100) - encode::FrameStart(shown[k], rate, 100);
      EXPECT_GE(delay, 2);
      // A frame is left out only where the one before it has not had its 2/100 s.
      if (next > shown[k] + 1 && next < 1000) {
        EXPECT_LT(encode::FrameStart(next - 1, rate, 100) - encode::FrameStart(shown[k], rate, 100),
                  2);
      }
    }
  }
  EXPECT_EQ(encode::GifShownFrames(1, 60), std::vector<int>{0});
  EXPECT_EQ(encode::GifShownFrames(6, 60), (std::vector<int>{0, 2, 3, 5}));
}

}  // namespace
