// Lossless animated WebP through libwebp's animation encoder, which finds the rectangle each
// frame changed. The encoder keeps every frame it has encoded until it assembles the file, and a
// long animation at a large size is larger than the memory an export may take (10,000 frames of
// 1360 x 1360 come to about 400 MB), so the frames go through it in segments: each segment's
// frames are taken out of the file it assembles and written on, under one header whose size is
// filled in at the end (where the sink can go back to it).
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <future>

#include "Detail.h"
#include "Encode.h"
#include "Timing.h"

namespace encode {

namespace {

/// Owns what libwebp hands out.
struct TAnimEncoder {
  WebPAnimEncoder* Encoder = nullptr;
  WebPData Data{};
  ~TAnimEncoder() {
    if (Encoder != nullptr) WebPAnimEncoderDelete(Encoder);
    WebPDataClear(&Data);
  }
};

struct TPicture {
  WebPPicture Picture{};
  bool Ready = false;
  ~TPicture() {
    if (Ready) WebPPictureFree(&Picture);
  }
};

std::string EncoderError(WebPAnimEncoder* encoder) {
  const char* why = encoder != nullptr ? WebPAnimEncoderGetError(encoder) : nullptr;
  return std::string("the WebP encoder failed") + (why != nullptr && *why != 0 ? ": " : "") +
         (why != nullptr ? why : "");
}

std::uint32_t Le(const std::uint8_t* p, int bytes) {
  std::uint32_t x = 0;
  for (int i = bytes - 1; i >= 0; --i) x = x << 8 | p[i];
  return x;
}
void PutLe(std::vector<std::uint8_t>& v, std::uint32_t x, int bytes) {
  for (int i = 0; i < bytes; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

/// One chunk of a RIFF file: where it starts (its header) and how many bytes it takes, padding
/// included.
struct TChunk {
  std::string Tag;
  std::size_t At;
  std::size_t Bytes;
  const std::uint8_t* Payload;
  std::uint32_t PayloadBytes;
};

/// The chunks of a WebP file after its 12-byte header; empty if they do not add up.
std::vector<TChunk> Chunks(const WebPData& file) {
  std::vector<TChunk> chunks;
  std::size_t at = 12;
  while (at + 8 <= file.size) {
    const std::uint32_t size = Le(file.bytes + at + 4, 4);
    const std::size_t bytes = 8 + std::size_t{size} + (size & 1);
    if (at + bytes > file.size) return {};
    chunks.push_back({std::string(reinterpret_cast<const char*>(file.bytes + at), 4), at, bytes,
                      file.bytes + at + 8, size});
    at += bytes;
  }
  return chunks;
}

/// An ANMF chunk of a whole frame of the canvas, not blended, holding the still picture's
/// chunks `image` (VP8L, or ALPH and VP8).
std::vector<std::uint8_t> WholeFrame(int width, int height, int duration, bool disposeToBackground,
                                     const std::vector<TChunk>& image) {
  std::vector<std::uint8_t> frame{'A', 'N', 'M', 'F', 0, 0, 0, 0};
  PutLe(frame, 0, 3);
  PutLe(frame, 0, 3);
  PutLe(frame, static_cast<std::uint32_t>(width - 1), 3);
  PutLe(frame, static_cast<std::uint32_t>(height - 1), 3);
  PutLe(frame, static_cast<std::uint32_t>(duration), 3);
  frame.push_back(static_cast<std::uint8_t>(0x02 | (disposeToBackground ? 0x01 : 0)));
  for (const TChunk& c : image) {
    frame.insert(frame.end(), c.Payload - 8, c.Payload - 8 + c.Bytes);
  }
  const auto size = static_cast<std::uint32_t>(frame.size() - 8);
  for (int i = 0; i < 4; ++i) frame[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  return frame;
}

/// The still picture's chunks of `file` (a WebP of one image), without VP8X.
std::vector<TChunk> ImageChunks(const WebPData& file) {
  std::vector<TChunk> image;
  for (const TChunk& c : Chunks(file)) {
    if (c.Tag == "VP8L" || c.Tag == "VP8 " || c.Tag == "ALPH") image.push_back(c);
  }
  return image;
}

}  // namespace

TError UnguardedEncodeWebP(TFrameSource& frames, const TAnimationOptions& options, TByteSink& out,
                           TWebPEffort effort) {
  if (TError e = detail::CheckAnimation(frames, options, WEBP_MAX_DIMENSION, "a WebP");
      !e.empty()) {
    return e;
  }
  const int width = frames.Width();
  const int height = frames.Height();
  const int count = frames.Count();

  WebPAnimEncoderOptions anim;
  WebPConfig config;
  TPicture picture;
  if (!WebPAnimEncoderOptionsInit(&anim) || !WebPConfigInit(&config) ||
      !WebPPictureInit(&picture.Picture)) {
    return "the WebP encoder is not the version it was built with";
  }
  anim.anim_params.loop_count = 0;  // forever
  anim.anim_params.bgcolor = options.Transparent ? 0x00000000u : 0xFFFFFFFFu;
  anim.allow_mixed = 0;
  config.lossless = 1;
  config.exact = 1;  // the colour under clear pixels too, as the frames have it
  config.method = effort.Method;
  config.quality = static_cast<float>(effort.Quality);
  if (!WebPValidateConfig(&config)) return "the WebP settings are out of range";
  picture.Picture.use_argb = 1;
  picture.Picture.width = width;
  picture.Picture.height = height;
  if (!WebPPictureAlloc(&picture.Picture)) return "the WebP encoder is out of memory";
  picture.Ready = true;

  // Without a way back to the header, every frame goes through one encoder.
  const bool segmented = out.CanOverwrite() && count > 1;
  int segment_frames = segmented ? std::min(count, std::max(2, effort.FirstSegmentFrames)) : count;
  std::size_t written = 0;
  bool header_written = false;
  std::vector<std::uint8_t> first_of_segment;  // the first frame of a segment after the first
  auto write = [&](std::span<const std::uint8_t> bytes) {
    written += bytes.size();
    return out.Write(bytes);
  };

  // Each frame is encoded on a thread of its own while the caller's thread draws the next one
  // into the other buffer: drawing stays where the caller called from, one frame at a time.
  std::vector<std::uint8_t> drawn[2] = {
      std::vector<std::uint8_t>(detail::FrameBytes(width, height)),
      std::vector<std::uint8_t>(detail::FrameBytes(width, height))};
  for (int begin = 0; begin < count;) {
    int end = std::min(count, begin + segment_frames);
    if (count - end == 1) ++end;  // a segment of one frame would be assembled as a still
    TAnimEncoder webp;
    webp.Encoder = WebPAnimEncoderNew(width, height, &anim);
    if (webp.Encoder == nullptr) return "the WebP encoder could not start";
    std::future<bool> encoding;
    auto finish = [&]() { return !encoding.valid() || encoding.get(); };
    for (int index = begin; index < end; ++index) {
      std::vector<std::uint8_t>& frame = drawn[index & 1];
      frames.Render(index, frame);
      const bool opaque_ok = options.Transparent || detail::AllOpaque(frame);
      if (!finish()) return EncoderError(webp.Encoder);
      if (!opaque_ok) return detail::TransparentPixelError(index);
      if (index == begin && begin > 0) first_of_segment = frame;
      const auto start =
          static_cast<int>(FrameStart(index, options.FrameRate, kMillisecondsPerSecond));
      encoding = std::async(std::launch::async, [&webp, &picture, &frame, &config, width, start]() {
        return WebPPictureImportRGBA(&picture.Picture, frame.data(), width * 4) &&
               WebPAnimEncoderAdd(webp.Encoder, &picture.Picture, start, &config);
      });
    }
    if (!finish()) return EncoderError(webp.Encoder);
    const auto stop = static_cast<int>(FrameStart(end, options.FrameRate, kMillisecondsPerSecond));
    if (!WebPAnimEncoderAdd(webp.Encoder, nullptr, stop, nullptr) ||
        !WebPAnimEncoderAssemble(webp.Encoder, &webp.Data)) {
      return EncoderError(webp.Encoder);
    }
    if (!segmented) {
      if (!write({webp.Data.bytes, webp.Data.size})) return detail::kWriteFailed;
      return {};
    }

    const std::vector<TChunk> chunks = Chunks(webp.Data);
    if (chunks.empty()) return "the WebP encoder wrote a file that does not add up";
    if (!header_written) {
      // RIFF with its size to come, then the assembled file's VP8X (with the alpha flag where
      // the frames may be transparent, since later segments may be) and ANIM.
      std::vector<std::uint8_t> header{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
      const std::vector<std::uint8_t> vp8x{'V', 'P', '8', 'X', 10, 0, 0, 0};
      header.insert(header.end(), vp8x.begin(), vp8x.end());
      header.push_back(static_cast<std::uint8_t>(0x02 | (options.Transparent ? 0x10 : 0)));
      PutLe(header, 0, 3);
      PutLe(header, static_cast<std::uint32_t>(width - 1), 3);
      PutLe(header, static_cast<std::uint32_t>(height - 1), 3);
      header.insert(header.end(), {'A', 'N', 'I', 'M', 6, 0, 0, 0});
      PutLe(header, anim.anim_params.bgcolor, 4);
      PutLe(header, 0, 2);  // loops forever
      if (!write(header)) return detail::kWriteFailed;
      header_written = true;
    }
    bool first = true;
    bool any = false;
    for (const TChunk& c : chunks) {
      if (c.Tag != "ANMF") continue;
      any = true;
      const bool whole = Le(c.Payload, 3) == 0 && Le(c.Payload + 3, 3) == 0 &&
                         Le(c.Payload + 6, 3) + 1 == static_cast<std::uint32_t>(width) &&
                         Le(c.Payload + 9, 3) + 1 == static_cast<std::uint32_t>(height);
      if (first && begin > 0 && !whole) {
        // The encoder trims a segment's first frame to what is not clear, as if the canvas were
        // clear before it; here it is not, so that frame is written whole instead.
        WebPConfig still = config;
        TPicture whole_picture;
        WebPMemoryWriter memory;
        WebPMemoryWriterInit(&memory);
        WebPPictureInit(&whole_picture.Picture);
        whole_picture.Picture.use_argb = 1;
        whole_picture.Picture.width = width;
        whole_picture.Picture.height = height;
        whole_picture.Picture.writer = WebPMemoryWrite;
        whole_picture.Picture.custom_ptr = &memory;
        whole_picture.Ready =
            WebPPictureImportRGBA(&whole_picture.Picture, first_of_segment.data(), width * 4) != 0;
        const bool encoded = whole_picture.Ready && WebPEncode(&still, &whole_picture.Picture);
        const WebPData file{memory.mem, memory.size};
        const std::vector<TChunk> image = encoded ? ImageChunks(file) : std::vector<TChunk>{};
        const std::vector<std::uint8_t> frame =
            WholeFrame(width, height, static_cast<int>(Le(c.Payload + 12, 3)),
                       (c.Payload[15] & 0x01) != 0, image);
        const bool ok = !image.empty() && write(frame);
        WebPMemoryWriterClear(&memory);
        if (image.empty()) return "the WebP encoder failed on a whole frame";
        if (!ok) return detail::kWriteFailed;
      } else if (!write({c.Payload - 8, c.Bytes})) {
        return detail::kWriteFailed;
      }
      first = false;
    }
    if (!any) {
      // Frames all alike are assembled as one still picture.
      const std::vector<std::uint8_t> frame = WholeFrame(
          width, height,
          static_cast<int>(stop - FrameStart(begin, options.FrameRate, kMillisecondsPerSecond)),
          false, ImageChunks(webp.Data));
      if (!write(frame)) return detail::kWriteFailed;
    }
    // The next segment holds about as many encoded bytes as the sink may have to wait for.
    const std::size_t per_frame =
        std::max<std::size_t>(1, webp.Data.size / static_cast<std::size_t>(end - begin));
    segment_frames =
        static_cast<int>(std::clamp<std::size_t>(effort.SegmentBytes / per_frame, 2, 1 << 20));
    begin = end;
  }
  std::vector<std::uint8_t> size;
  PutLe(size, static_cast<std::uint32_t>(written - 8), 4);
  if (written - 8 > 0xFFFFFFF0u) return "a WebP is at most 4 GiB";
  if (!out.Overwrite(4, size)) return detail::kWriteFailed;
  return {};
}

TError EncodeWebP(TFrameSource& frames, const TAnimationOptions& options, TByteSink& out,
                  TWebPEffort effort) {
  return detail::Guarded([&]() { return UnguardedEncodeWebP(frames, options, out, effort); });
}

}  // namespace encode
