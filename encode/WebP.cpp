// Lossless animated WebP through libwebp's animation encoder, which finds the rectangle each
// frame changed and assembles the file.
#include <webp/encode.h>
#include <webp/mux.h>

#include <future>

#include "Detail.h"
#include "Encode.h"
#include "Timing.h"

namespace encode {

namespace {

/// Owns what libwebp hands out.
struct TAnimEncoder {
  WebPAnimEncoder* Encoder = nullptr;
  WebPPicture Picture{};
  WebPData Data{};
  bool PictureReady = false;
  ~TAnimEncoder() {
    if (PictureReady) WebPPictureFree(&Picture);
    if (Encoder != nullptr) WebPAnimEncoderDelete(Encoder);
    WebPDataClear(&Data);
  }
};

std::string EncoderError(WebPAnimEncoder* encoder) {
  const char* why = WebPAnimEncoderGetError(encoder);
  return std::string("the WebP encoder failed") + (why != nullptr && *why != 0 ? ": " : "") +
         (why != nullptr ? why : "");
}

}  // namespace

TError EncodeWebP(TFrameSource& frames, const TAnimationOptions& options, TByteSink& out,
                  TWebPEffort effort) {
  if (TError e = detail::CheckAnimation(frames, options, WEBP_MAX_DIMENSION, "a WebP");
      !e.empty()) {
    return e;
  }
  const int width = frames.Width();
  const int height = frames.Height();

  TAnimEncoder webp;
  WebPAnimEncoderOptions anim;
  WebPConfig config;
  if (!WebPAnimEncoderOptionsInit(&anim) || !WebPConfigInit(&config) ||
      !WebPPictureInit(&webp.Picture)) {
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
  webp.Encoder = WebPAnimEncoderNew(width, height, &anim);
  if (webp.Encoder == nullptr) return "the WebP encoder could not start";
  webp.Picture.use_argb = 1;
  webp.Picture.width = width;
  webp.Picture.height = height;
  if (!WebPPictureAlloc(&webp.Picture)) return "the WebP encoder is out of memory";
  webp.PictureReady = true;

  // Each frame is encoded on a thread of its own while the caller's thread draws the next one
  // into the other buffer: drawing stays where the caller called from, one frame at a time.
  std::vector<std::uint8_t> drawn[2] = {std::vector<std::uint8_t>(detail::FrameBytes(width, height)),
                                         std::vector<std::uint8_t>(detail::FrameBytes(width, height))};
  std::future<bool> encoding;
  auto finish = [&]() { return !encoding.valid() || encoding.get(); };
  for (int index = 0; index < frames.Count(); ++index) {
    std::vector<std::uint8_t>& frame = drawn[index & 1];
    frames.Render(index, frame);
    const bool opaque_ok = options.Transparent || detail::AllOpaque(frame);
    if (!finish()) return EncoderError(webp.Encoder);
    if (!opaque_ok) return detail::TransparentPixelError(index);
    const auto start =
        static_cast<int>(FrameStart(index, options.FrameRate, kMillisecondsPerSecond));
    encoding = std::async(std::launch::async, [&webp, &frame, &config, width, start]() {
      return WebPPictureImportRGBA(&webp.Picture, frame.data(), width * 4) &&
             WebPAnimEncoderAdd(webp.Encoder, &webp.Picture, start, &config);
    });
  }
  if (!finish()) return EncoderError(webp.Encoder);
  const auto end =
      static_cast<int>(FrameStart(frames.Count(), options.FrameRate, kMillisecondsPerSecond));
  if (!WebPAnimEncoderAdd(webp.Encoder, nullptr, end, nullptr) ||
      !WebPAnimEncoderAssemble(webp.Encoder, &webp.Data)) {
    return EncoderError(webp.Encoder);
  }
  if (!out.Write({webp.Data.bytes, webp.Data.size})) return detail::kWriteFailed;
  return {};
}

}  // namespace encode
