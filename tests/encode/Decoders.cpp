/*
 * Turns encoded pictures held in memory into whole RGBA frames with their start times and stated
 * delays, one function to a format. GIF, PNG and animated PNG pass through QImage and FromImage,
 * while WebP pixels are copied from libwebp's canvas. Failures come back as text in Error, and
 * frames may come with it, so a filled Frames does not mean success. Animated PNG is unpacked by
 * an outside program in a temporary directory; ApngDelays needs no decoder and walks the chunks
 * itself.
 */
#include "Decoders.h"

#include <webp/demux.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>

namespace encode_test {

namespace {

TDecodedFrame FromImage(const QImage& image) {
  // This format is straight alpha in the byte order R, G, B, A on every machine, as
  // TDecodedFrame::Rgba wants it.
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  TDecodedFrame frame;
  frame.Width = rgba.width();
  frame.Height = rgba.height();
  frame.Rgba.resize(static_cast<std::size_t>(frame.Width) * frame.Height * 4);
  for (int y = 0; y < frame.Height; ++y) {
    // Copied by rows because Rgba has no padding between them: at width 10, row 2 starts at byte
    // 80.
    std::memcpy(frame.Rgba.data() + static_cast<std::size_t>(y) * frame.Width * 4,
                rgba.constScanLine(y), static_cast<std::size_t>(frame.Width) * 4);
  }
  return frame;
}

QByteArray Bytes(std::span<const std::uint8_t> bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

}  // namespace

TDecoded DecodeGif(std::span<const std::uint8_t> bytes) {
  TDecoded out;
  QByteArray data = Bytes(bytes);
  // The buffer reads from `data` without owning it, so `data` has to outlive it.
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  if (!reader.canRead()) {
    out.Error = "Qt cannot read it as a GIF";
    return out;
  }
  // Qt gives -1 for endless looping. Any other count is noted, but the frames are still decoded.
  if (reader.loopCount() != -1) out.Error = "does not loop forever";
  std::int64_t start = 0;
  for (;;) {
    QImage image;
    if (!reader.read(&image)) break;
    TDecodedFrame frame = FromImage(image);
    frame.StartMs = start;
    // Asked after the read, so it belongs to the frame just read: delays of 100 and 50 give starts
    // 0, 100 and 150.
    const int delay = reader.nextImageDelay();
    out.Delays.emplace_back(delay, 1000);
    start += delay;
    out.Frames.push_back(std::move(frame));
  }
  return out;
}

TDecoded DecodePng(std::span<const std::uint8_t> bytes) {
  TDecoded out;
  QImage image;
  if (!image.loadFromData(Bytes(bytes), "png")) {
    out.Error = "Qt cannot read it as a PNG";
    return out;
  }
  out.Frames.push_back(FromImage(image));
  return out;
}

TDecoded DecodeApng(std::span<const std::uint8_t> bytes) {
  TDecoded out;
  QTemporaryDir dir;
  const QString path = dir.filePath("animation.png");
  {
    // The block closes the file, flushing it to disk before the tool opens it.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(Bytes(bytes)) != static_cast<qint64>(bytes.size())) {
      out.Error = "cannot write the file for apngdis";
      return out;
    }
  }
  QProcess tool;
  tool.setWorkingDirectory(dir.path());
  // The prefix "frame" is what the name filter and mid(5) below count on; animation.png does not
  // match that filter.
  tool.start(STICKPOSE_APNGDIS, {path, "frame"});
  if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
      tool.exitCode() != 0) {
    out.Error = "apngdis failed: " + QString::fromLocal8Bit(tool.readAll()).toStdString();
    return out;
  }
  // frame1.png, frame2.png, ... (or zero-padded), each with a .txt of its delay.
  QStringList names = QDir(dir.path()).entryList({"frame*.png"}, QDir::Files);
  // Sorted by number, since by text frame10.png would come before frame2.png: mid(5) and
  // chopped(4) leave 10 and 2.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.mid(5).chopped(4).toInt() < b.mid(5).chopped(4).toInt();
  });
  std::int64_t start_num = 0;
  std::int64_t den = 1;
  for (const QString& name : names) {
    QImage image;
    if (!image.load(dir.filePath(name), "png")) {
      out.Error = "cannot read " + name.toStdString();
      return out;
    }
    TDecodedFrame frame = FromImage(image);
    QFile text(dir.filePath(name.chopped(4) + ".txt"));
    std::int64_t num = 0;
    std::int64_t this_den = 0;
    if (text.open(QIODevice::ReadOnly)) {
      const QString line = QString::fromLatin1(text.readAll()).trimmed();
      // A line such as "delay=10/100" gives 10 and 100. Without a readable pair both stay 0, and
      // the entry is still added so that Delays and Frames keep the same indexes.
      const QStringList parts = line.section('=', 1).split('/');
      if (parts.size() == 2) {
        num = parts[0].toLongLong();
        this_den = parts[1].toLongLong();
      }
    }
    out.Delays.emplace_back(num, this_den);
    if (this_den > 0) den = this_den;
    frame.StartMs = den > 0 ? start_num * 1000 / den : 0;
    start_num += num;
    out.Frames.push_back(std::move(frame));
  }
  if (out.Frames.empty()) out.Error = "apngdis wrote no frames";
  return out;
}

TDecoded DecodeWebP(std::span<const std::uint8_t> bytes) {
  TDecoded out;
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) {
    out.Error = "WebPAnimDecoderOptionsInit failed";
    return out;
  }
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  // Only points at the caller's bytes, which must stay alive until the decoder is deleted.
  const WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) {
    out.Error = "WebPAnimDecoder cannot read it";
    return out;
  }
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  // One frame is written as a still picture, which has no loop count.
  if (info.frame_count > 1 && info.loop_count != 0) out.Error = "does not loop forever";
  std::int64_t start = 0;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    std::uint8_t* pixels = nullptr;
    int end = 0;
    if (!WebPAnimDecoderGetNext(decoder, &pixels, &end)) {
      out.Error = "WebPAnimDecoder failed on a frame";
      // Leaves the loop instead of returning, so that the decoder is still deleted and earlier
      // frames are kept.
      break;
    }
    TDecodedFrame frame;
    frame.Width = static_cast<int>(info.canvas_width);
    frame.Height = static_cast<int>(info.canvas_height);
    // The pixels belong to the decoder, which reuses them for the next frame, hence the copy.
    frame.Rgba.assign(pixels, pixels + static_cast<std::size_t>(frame.Width) * frame.Height * 4);
    frame.StartMs = start;
    // libwebp gives the time a frame ends, so ends of 100 and 150 make delays of 100 and 50.
    out.Delays.emplace_back(end - start, 1000);
    start = end;
    out.Frames.push_back(std::move(frame));
  }
  WebPAnimDecoderDelete(decoder);
  return out;
}

std::vector<std::pair<std::int64_t, std::int64_t>> ApngDelays(std::span<const std::uint8_t> bytes) {
  std::vector<std::pair<std::int64_t, std::int64_t>> delays;
  auto u32 = [&](std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
  };
  // Chunks start after the 8-byte signature, each with 12 bytes besides its data: length, type and
  // checksum. A 13-byte IHDR at 8 puts the next chunk at 33.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = u32(at);
    if (std::memcmp(&bytes[at + 4], "fcTL", 4) == 0 && length == 26) {
      // Skips length and type, then the sequence number, size and offsets (five 4-byte fields), to
      // two big-endian 16-bit numbers: bytes 0, 10, 0, 100 give 10/100.
      const std::size_t d = at + 8 + 20;
      delays.emplace_back(bytes[d] << 8 | bytes[d + 1], bytes[d + 2] << 8 | bytes[d + 3]);
    }
    at += 12 + length;
  }
  return delays;
}

}  // namespace encode_test
