// What the encoders refuse, each with its phrase, and a sink that fails part way.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Encode.h"
#include "Frames.h"

namespace {

using encode_test::TBackdrop;
using encode_test::TSyntheticFrames;

/// Frames of any size that draw nothing but white, cheaply.
class TBlankFrames : public encode::TFrameSource {
 public:
  TBlankFrames(int width, int height, int count) : width_(width), height_(height), count_(count) {}
  int Count() const override { return count_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Render(int, std::span<std::uint8_t> rgba) override {
    // Filling every byte with 255 sets alpha as well, so the frames are opaque and pass an export
    // with default options.
    std::fill(rgba.begin(), rgba.end(), 255);
  }

 private:
  int width_, height_, count_;
};

using TEncoder = encode::TError (*)(encode::TFrameSource&, const encode::TAnimationOptions&,
                                    encode::TByteSink&);

struct TFormat {
  const char* name;
  TEncoder encode;
};

// The order matters: the check of the largest sizes takes the GIF from index 0 and the WebP from
// index 2. The names matter too, since the tests select formats by comparing them.
const TFormat kFormats[] = {
    {"GIF", [](auto& f, const auto& o, auto& s) { return encode::EncodeGif(f, o, s); }},
    {"animated PNG", [](auto& f, const auto& o, auto& s) { return encode::EncodeApng(f, o, s); }},
    {"WebP", [](auto& f, const auto& o, auto& s) { return encode::EncodeWebP(f, o, s, {}); }},
    {"sprite sheet",
     [](auto& f, const auto& o, auto& s) {
       // The sheet's description goes to a local sink that is dropped, so the sink under test
       // receives the image alone and the sheet fits the signature the other formats share.
       encode::TMemorySink json;
       return encode::EncodeSpriteSheet(f, o, "sheet.png", "sheet", s, json);
     }},
};

// Each case differs from a valid export in one respect and runs against the format it names, or
// against all of them. Besides the phrase, the test demands that nothing was written, so a limit
// has to be checked before the first byte goes out.
TEST(EncodeLimits, AreRefusedWithAPhrase) {
  struct Case {
    const char* name;
    const char* format;  // null: every format
    int width, height, count, rate;
    const char* phrase;  // a part of the answer
  };
  // The size cases lie one pixel above a limit, except the last: 70,000 x 70,000 is 4,900,000,000
  // pixels, more than a 32-bit count can hold.
  const Case cases[] = {
      {"no frames", nullptr, 10, 10, 0, 12, "there are no frames to export"},
      {"a frame rate of 0", nullptr, 10, 10, 3, 0,
       "the frame rate must be 1 to 60 frames a second, not 0"},
      {"a frame rate of 61", nullptr, 10, 10, 3, 61,
       "the frame rate must be 1 to 60 frames a second, not 61"},
      {"an empty frame", nullptr, 0, 10, 3, 12, "at least 1 x 1 pixel"},
      {"a GIF one pixel too wide", "GIF", 65536, 1, 1, 12,
       "a GIF is at most 65,535 pixels wide and high, not 65,536 x 1"},
      {"a GIF one pixel too high", "GIF", 1, 65536, 1, 12,
       "a GIF is at most 65,535 pixels wide and high, not 1 x 65,536"},
      {"a WebP one pixel too wide", "WebP", 16384, 1, 1, 12,
       "a WebP is at most 16,383 pixels wide and high"},
      {"more pixels than are held", "animated PNG", 70000, 70000, 1, 12,
       "more than can be held in memory"},
  };
  for (const Case& c : cases) {
    for (const TFormat& format : kFormats) {
      // Converting to std::string compares the text; two plain character pointers would be
      // compared by address.
      if (c.format != nullptr && std::string(c.format) != format.name) continue;
      SCOPED_TRACE(std::string(c.name) + ", " + format.name);
      TBlankFrames frames(c.width, c.height, c.count);
      encode::TAnimationOptions options;
      options.FrameRate = c.rate;
      encode::TMemorySink sink;
      const encode::TError error = format.encode(frames, options, sink);
      EXPECT_NE(error.find(c.phrase), std::string::npos) << error;
      EXPECT_TRUE(sink.Bytes.empty());
    }
  }
  // The largest sizes themselves are fine.
  for (const auto& [format, width] :
       {std::pair{kFormats[0], 65535}, std::pair{kFormats[2], 16383}}) {
    SCOPED_TRACE(format.name);
    // One pixel high keeps the widest frame small: 65,535 pixels of four bytes are 262,140 bytes.
    TBlankFrames frames(width, 1, 2);
    encode::TMemorySink sink;
    EXPECT_EQ(format.encode(frames, {}, sink), "");
  }
}

TEST(EncodeLimits, AnOpaqueExportRefusesATransparentFrame) {
  for (const TFormat& format : kFormats) {
    SCOPED_TRACE(format.name);
    TSyntheticFrames frames(12, 10, 3, TBackdrop::Clear);
    encode::TMemorySink sink;
    // The default options ask for an opaque result. The phrase counts frames from 1, while
    // Render's index starts at 0.
    EXPECT_EQ(format.encode(frames, {}, sink),
              "frame 1 has transparent pixels, and the background was to be opaque");
  }
}

/// Frames whose third one cannot be drawn: the source throws.
class TThrowingFrames : public TSyntheticFrames {
 public:
  TThrowingFrames() : TSyntheticFrames(16, 12, 6, TBackdrop::White) {}
  void Render(int index, std::span<std::uint8_t> rgba) override {
    // Indices 0 and 1 are drawn normally first, so the exception reaches an encoder that is
    // already at work, not one that is just starting.
    if (index == 2) throw std::runtime_error("the scene is gone");
    TSyntheticFrames::Render(index, rgba);
  }
};

// The exception must not leave the encoder: its message comes back in the returned error, behind a
// fixed prefix.
TEST(EncodeFaults, AnExceptionFromTheFramesComesBackAsAPhrase) {
  for (const TFormat& format : kFormats) {
    SCOPED_TRACE(format.name);
    TThrowingFrames frames;
    encode::TMemorySink sink;
    EXPECT_EQ(format.encode(frames, {}, sink), "the export failed: the scene is gone");
  }
}

/// Takes `room` bytes, then refuses every write and counts those it is still offered.
class TFullSink : public encode::TByteSink {
 public:
  explicit TFullSink(std::size_t room) : room_(room) {}
  bool Write(std::span<const std::uint8_t> bytes) override {
    // The failure is permanent: after one refusal even a write that would fit is refused. The
    // refused write that caused it is not counted, so an encoder that stops at once leaves the
    // counter at 0.
    if (full_) {
      ++writes_after_failure;
      return false;
    }
    // A write is taken whole or not at all. With room for 100, a write of 60 leaves 40, and a
    // following one of 41 is refused without using any of them. This check also keeps the
    // subtraction below from wrapping.
    if (bytes.size() > room_) {
      full_ = true;
      return false;
    }
    room_ -= bytes.size();
    return true;
  }
  int writes_after_failure = 0;

 private:
  std::size_t room_;
  bool full_ = false;
};

TEST(EncodeFaults, ASinkThatFailsStopsTheEncoder) {
  for (const TFormat& format : kFormats) {
    // Room 0 refuses the first write that carries any bytes; the larger rooms let an encoder get
    // further before it fails.
    for (const std::size_t room : {std::size_t{0}, std::size_t{100}, std::size_t{3000}}) {
      SCOPED_TRACE(std::string(format.name) + ", room " + std::to_string(room));
      // The output has to exceed 3,000 bytes in every format, or the export would succeed and the
      // expected error would not come. Fewer or simpler frames could break that.
      TSyntheticFrames frames(64, 48, 40, TBackdrop::Gradient);
      TFullSink sink(room);
      EXPECT_EQ(format.encode(frames, {}, sink), "the output could not be written");
      EXPECT_EQ(sink.writes_after_failure, 0);
      // The frames after the failure are not drawn: the animations write each frame as it is
      // drawn (but for the WebP, written only once assembled; the sheet's pixels go out in
      // pieces of 64 KiB).
      if (std::string(format.name) == "GIF" || std::string(format.name) == "animated PNG") {
        EXPECT_LT(frames.Rendered().size(), 40u);
      }
    }
  }
}

}  // namespace
