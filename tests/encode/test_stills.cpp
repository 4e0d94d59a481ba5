// The PNG sequence and the sprite sheet, read back by Qt's PNG reader and JSON parser.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

#include "Decoders.h"
#include "Encode.h"
#include "Frames.h"
#include "Timing.h"

namespace {

using encode_test::TBackdrop;
using encode_test::TSyntheticFrames;

// The index counts from 0 and the name from 1. The total, not the index, sets the number of
// digits: frame 0 of 10,000 already has five, so the names of one sequence are equally long and
// sort in frame order.
TEST(PngSequence, NamesCountFromOneWithAtLeastFourDigits) {
  EXPECT_EQ(encode::SequenceName("walk", 0, 12), "walk-0001.png");
  EXPECT_EQ(encode::SequenceName("walk", 9998, 9999), "walk-9999.png");
  EXPECT_EQ(encode::SequenceName("walk", 0, 10000), "walk-00001.png");
  EXPECT_EQ(encode::SequenceName("a b", 41, 100), "a b-0042.png");
}

// The callback gathers the files in memory under the names it is given. Each is then looked up by
// the name SequenceName yields for its index and compared byte for byte with a frame from a
// separate source.
TEST(PngSequence, EveryFrameDecodesIdentical) {
  for (const TBackdrop backdrop : {TBackdrop::White, TBackdrop::Clear, TBackdrop::Gradient}) {
    SCOPED_TRACE(static_cast<int>(backdrop));
    TSyntheticFrames frames(37, 23, 5, backdrop);
    TSyntheticFrames source(37, 23, 5, backdrop);
    encode::TAnimationOptions options;
    options.Transparent = backdrop == TBackdrop::Clear;
    std::map<std::string, std::vector<std::uint8_t>> files;
    ASSERT_EQ(
        encode::EncodePngSequence(frames, options, "walk",
                                  [&](const std::string& name, std::span<const std::uint8_t> png) {
                                    // The span does not own its bytes, so they are copied to be
                                    // decoded after the export has returned.
                                    files[name].assign(png.begin(), png.end());
                                    return encode::TError{};
                                  }),
        "");
    // The map is keyed by name, so two frames written under one name would leave fewer than five
    // entries.
    ASSERT_EQ(files.size(), 5u);
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(k);
      const auto decoded = encode_test::DecodePng(files[encode::SequenceName("walk", k, 5)]);
      ASSERT_EQ(decoded.Error, "");
      ASSERT_EQ(decoded.Frames.size(), 1u);
      EXPECT_TRUE(decoded.Frames[0].Rgba == encode_test::FrameOf(source, k));
    }
  }
}

TEST(PngSequence, StopsAtTheFirstFileThatCannotBeWritten) {
  TSyntheticFrames frames(8, 8, 5, TBackdrop::White);
  int calls = 0;
  EXPECT_EQ(encode::EncodePngSequence(frames, {}, "walk",
                                      [&](const std::string&, std::span<const std::uint8_t>) {
                                        // The first file succeeds and the second reports an error,
                                        // which must come back unchanged.
                                        return ++calls == 2 ? encode::TError("the disk is full")
                                                            : encode::TError{};
                                      }),
            "the disk is full");
  EXPECT_EQ(calls, 2);
  // Two frames drawn for two calls shows that a frame is drawn only when its file is due, not all
  // of them in advance.
  EXPECT_EQ(frames.Rendered().size(), 2u);
}

TEST(SpriteSheet, LaysOutEveryFrameAndDescribesIt) {
  struct Case {
    const char* name;
    int count;
    int columns, rows;
    TBackdrop backdrop;
    int rate;
  };
  // In each case the column count is the square root of the frame count, rounded up, with only as
  // many rows as are needed: 7 frames take 3 x 3 with two cells empty, 5 frames take 3 x 2.
  const Case cases[] = {
      {"one frame", 1, 1, 1, TBackdrop::White, 12},
      {"a full square", 9, 3, 3, TBackdrop::Clear, 12},
      {"a short last row", 7, 3, 3, TBackdrop::White, 24},
      {"a row left empty is not made", 5, 3, 2, TBackdrop::Gradient, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sides differ so that a swap of width and height cannot go unnoticed.
    const int w = 19, h = 13;
    TSyntheticFrames frames(w, h, c.count, c.backdrop);
    TSyntheticFrames source(w, h, c.count, c.backdrop);
    encode::TAnimationOptions options;
    options.FrameRate = c.rate;
    options.Transparent = c.backdrop == TBackdrop::Clear;
    encode::TMemorySink sheet, json;
    // The quotation marks in the image name have to be escaped in the JSON; the parsed name is
    // compared with the original below.
    ASSERT_EQ(encode::EncodeSpriteSheet(frames, options, "walk \"sheet\".png", "walk", sheet, json),
              "");
    const auto decoded = encode_test::DecodePng(sheet.Bytes);
    ASSERT_EQ(decoded.Error, "");
    const auto& image = decoded.Frames[0];
    // The size is asserted, not just expected, because the pixel comparison further down computes
    // its offsets from the sheet's width.
    ASSERT_EQ(image.Width, c.columns * w);
    ASSERT_EQ(image.Height, c.rows * h);

    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(json.Bytes.data()),
                                           static_cast<qsizetype>(json.Bytes.size())),
                                &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject meta = doc["meta"].toObject();
    EXPECT_EQ(meta["app"].toString(), "stickpose");
    EXPECT_FALSE(meta["version"].toString().isEmpty());
    EXPECT_EQ(meta["image"].toString(), "walk \"sheet\".png");
    EXPECT_EQ(meta["format"].toString(), options.Transparent ? "RGBA8888" : "RGB888");
    EXPECT_EQ(meta["size"].toObject()["w"].toInt(), image.Width);
    EXPECT_EQ(meta["size"].toObject()["h"].toInt(), image.Height);
    EXPECT_EQ(meta["scale"].toString(), "1");
    const QJsonArray list = doc["frames"].toArray();
    ASSERT_EQ(list.size(), c.count);
    int total_ms = 0;
    for (int k = 0; k < c.count; ++k) {
      SCOPED_TRACE(k);
      const QJsonObject f = list[k].toObject();
      EXPECT_EQ(f["filename"].toString().toStdString(), encode::SequenceName("walk", k, c.count));
      const QJsonObject r = f["frame"].toObject();
      EXPECT_EQ(r["w"].toInt(), w);
      EXPECT_EQ(r["h"].toInt(), h);
      // The default of true makes a missing key fail as well: toBool returns it when the value is
      // absent or not a boolean.
      EXPECT_FALSE(f["rotated"].toBool(true));
      EXPECT_FALSE(f["trimmed"].toBool(true));
      EXPECT_EQ(f["spriteSourceSize"].toObject(),
                (QJsonObject{{"x", 0}, {"y", 0}, {"w", w}, {"h", h}}));
      EXPECT_EQ(f["sourceSize"].toObject(), (QJsonObject{{"w", w}, {"h", h}}));
      total_ms += f["duration"].toInt();
      // The running total is checked rather than each duration, so rounding cannot build up. At 7
      // frames a second the first frame lasts 142 ms and the second 143, which gives 285 after
      // two.
      EXPECT_EQ(total_ms, encode::FrameStart(k + 1, c.rate, 1000));
      // The frame's rectangle on the sheet holds exactly the frame.
      const auto frame = encode_test::FrameOf(source, k);
      const int x0 = r["x"].toInt(), y0 = r["y"].toInt();
      bool same = true;
      for (int y = 0; y < h && same; ++y) {
        // Rows are compared one at a time because a row of the sheet is longer than one of the
        // frame. In the nine-frame case the sheet is 57 wide, so frame 4 at (19, 13) begins at
        // byte (13 * 57 + 19) * 4 = 3,040.
        same = std::memcmp(&image.Rgba[(static_cast<std::size_t>(y0 + y) * image.Width + x0) * 4],
                           &frame[static_cast<std::size_t>(y) * w * 4],
                           static_cast<std::size_t>(w) * 4) == 0;
      }
      EXPECT_TRUE(same);
      // Frames fill the sheet row by row from the left: with 3 columns, frame 4 is in column 1 and
      // row 1, so x is 19 and y is 13.
      EXPECT_EQ(x0, k % c.columns * w);
      EXPECT_EQ(y0, k / c.columns * h);
    }
  }
}

}  // namespace
