// Lossless animated WebP through libwebp's animation encoder, which finds the rectangle each
// frame changed and assembles the file.
#include <webp/encode.h>
#include <webp/mux.h>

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
  std::vector<std::uint8_t> rgba(detail::FrameBytes(width, height));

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

  for (int index = 0; index < frames.Count(); ++index) {
    frames.Render(index, rgba);
    if (!options.Transparent && !detail::AllOpaque(rgba)) {
      return detail::TransparentPixelError(index);
    }
    if (!WebPPictureImportRGBA(&webp.Picture, rgba.data(), width * 4)) {
      return "the WebP encoder is out of memory";
    }
    const auto start = static_cast<int>(FrameStart(index, options.FrameRate, kMillisecondsPerSecond));
    if (!WebPAnimEncoderAdd(webp.Encoder, &webp.Picture, start, &config)) {
      return EncoderError(webp.Encoder);
    }
  }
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
