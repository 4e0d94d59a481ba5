/*
 * Turns scenes into files. Export checks the request, wraps the frames in a source that draws each
 * one when the encoder asks, and picks the encoder by kind. Pictures written as one file flow from
 * that source through the encoder into a sink over the file being written, while SVG text, the
 * pictures of a sequence and the sheet's JSON are handed to the files object whole. Failures
 * travel back as text, and an empty string means success.
 */
#include "Export.h"

#include <array>
#include <cctype>
#include <vector>

#include "Encode.h"
#include "Paths.h"
#include "ScenePicture.h"

namespace {

// ExportTypeOf falls back on the first entry, so the order matters beyond the dialog. The Animated
// column also decides below whether the encoder gets every frame or one.
constexpr std::array kTypes = {
    TExportType{TExportKind::kPng, "PNG image", "png", false, true, true},
    TExportType{TExportKind::kSvg, "SVG drawing", "svg", false, false, false},
    TExportType{TExportKind::kGif, "GIF animation", "gif", true, true, true},
    TExportType{TExportKind::kApng, "Animated PNG", "png", true, true, true},
    TExportType{TExportKind::kWebP, "WebP animation", "webp", true, true, true},
    TExportType{TExportKind::kPngSequence, "PNG sequence (a folder)", "", true, true, true},
    TExportType{TExportKind::kSpriteSheet, "Sprite sheet (PNG and JSON)", "png", true, true, true},
};

// The frames as the encoders take them: each drawn when asked, on a canvas of its own.
class TDrawnFrames : public encode::TFrameSource {
 public:
  // Keeps references to the frames, the options and the maker, so all three must outlive it.
  TDrawnFrames(const TExportFrames& frames, const TExportOptions& options,
               const TPixelCanvasMaker& make, int first, int count)
      : frames_(frames), options_(options), make_(make), first_(first), count_(count) {}
  int Count() const override { return count_; }
  // Device pixels: a surface 340 wide at scale 2 gives 680. The encoders work with this size,
  // while drawing stays in surface pixels.
  int Width() const override { return frames_.Width * options_.Scale; }
  int Height() const override { return frames_.Height * options_.Scale; }
  void Render(int index, std::span<std::uint8_t> rgba) override {
    const std::unique_ptr<TPixelCanvas> canvas =
        make_(frames_.Width, frames_.Height, options_.Scale, options_.Transparent);
    // The index counts from first_, so for a still of frame 4, index 0 draws frame 4. The
    // rectangle is in surface pixels because the canvas was given the ratio.
    DrawScene(frames_.Frame(first_ + index), canvas->Canvas(),
              Rect(0, 0, frames_.Width, frames_.Height), clRed, kRootHandleColor,
              options_.Handles);
    canvas->Pixels(rgba);
  }

 private:
  const TExportFrames& frames_;
  const TExportOptions& options_;
  const TPixelCanvasMaker& make_;
  int first_, count_;
};

// The encoders' sink over a file being written.
class TFileBytes : public encode::TByteSink {
 public:
  explicit TFileBytes(TFileSink& file) : file_(file) {}
  bool Write(std::span<const std::uint8_t> bytes) override {
    return file_.Append(View(bytes));
  }
  // Tells an encoder that it may go back and replace bytes already written, through Overwrite.
  bool CanOverwrite() const override { return true; }
  bool Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    return file_.Overwrite(offset, View(bytes));
  }

 private:
  // The same bytes seen as characters, without a copy; the view is good only as long as the span's
  // memory.
  static std::string_view View(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  TFileSink& file_;
};

// Writes `path` with what `encode` puts into the encoders' sink.
std::string WriteEncoded(TFiles& files, const std::string& path,
                         const std::function<encode::TError(encode::TByteSink&)>& encode) {
  return files.WriteStreamed(path, [&](TFileSink& file) {
    // The adapter lives only for this call, so an encoder must not keep the sink after it returns.
    TFileBytes bytes(file);
    return encode(bytes);
  });
}

}  // namespace

std::span<const TExportType> ExportTypes() { return kTypes; }

const TExportType& ExportTypeOf(TExportKind kind) {
  for (const TExportType& t : kTypes) {
    if (t.Kind == kind) return t;
  }
  return kTypes.front();
}

// A name ending in .apng is animated whatever the flag says; only .png depends on it. The sequence
// and the sheet are never returned, so a caller that wants them must choose them by other means.
std::optional<TExportKind> ExportKindOfName(std::string_view path, bool animatedPng) {
  const std::string extension = ExtensionOf(path);
  if (extension.empty()) return std::nullopt;
  if (extension == "png") return animatedPng ? TExportKind::kApng : TExportKind::kPng;
  if (extension == "apng") return TExportKind::kApng;
  if (extension == "gif") return TExportKind::kGif;
  if (extension == "webp") return TExportKind::kWebP;
  if (extension == "svg") return TExportKind::kSvg;
  return std::nullopt;
}

std::string ExportExtensions() { return "png, apng, gif, webp, svg"; }

std::string ExportSheetJson(const std::string& path) { return FolderOf(path) + StemOf(path) + ".json"; }

std::string Export(TExportKind kind, const std::string& path, const TExportFrames& frames,
                   const TExportOptions& options, const TPixelCanvasMaker& makeCanvas,
                   TFiles& files) {
  // Checked before anything is made or written, so a refusal leaves the disk as it was. The
  // message spells out the limits and must change along with the constants.
  if (options.Scale < kMinExportScale || options.Scale > kMaxExportScale) {
    return "the size must be 1 to 4 times the surface";
  }
  if (frames.Count < 1) return "there is no frame to export";
  const TExportType& type = ExportTypeOf(kind);
  // A still picture becomes a source of one frame that starts at the current one. Current must
  // name an existing frame, as it is passed on unchanged.
  const int first = type.Animated ? 0 : frames.Current;
  const int count = type.Animated ? frames.Count : 1;
  TDrawnFrames drawn(frames, options, makeCanvas, first, count);
  const encode::TAnimationOptions animation{frames.Rate, options.Transparent};
  switch (kind) {
    case TExportKind::kSvg:
      // Vectors need no canvas, so of the options only Handles is used here, after the size check
      // above.
      return files.Write(path, SceneSvg(frames.Frame(frames.Current), frames.Width,
                                        frames.Height, clRed, kRootHandleColor, options.Handles));
    case TExportKind::kPng:
      return WriteEncoded(files, path, [&](encode::TByteSink& out) {
        // The cast comes first so that the whole product is computed as size_t. At scale 4 a 340 x
        // 340 surface takes 1360 x 1360 x 4 = 7,398,400 bytes.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(drawn.Width()) * drawn.Height() * 4);
        drawn.Render(0, rgba);
        return encode::EncodePng(rgba, drawn.Width(), drawn.Height(), options.Transparent, out);
      });
    case TExportKind::kGif:
      return WriteEncoded(files, path, [&](encode::TByteSink& out) {
        return encode::EncodeGif(drawn, animation, out);
      });
    case TExportKind::kApng:
      return WriteEncoded(files, path, [&](encode::TByteSink& out) {
        return encode::EncodeApng(drawn, animation, out);
      });
    case TExportKind::kWebP:
      return WriteEncoded(files, path, [&](encode::TByteSink& out) {
        return encode::EncodeWebP(drawn, animation, out);
      });
    case TExportKind::kPngSequence: {
      // Closing slashes are dropped so that the folder's last name can serve for the pictures:
      // "out/walk//" becomes "out/walk", while "/" stays.
      std::string folder = path;
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      if (std::string why = files.MakeFolder(folder); !why.empty()) return why;
      // The pictures are named after the folder; "." and ".." name none.
      std::string stem(NameOf(folder));
      if (stem.empty() || stem == "." || stem == "..") stem = "frame";
      std::vector<std::string> made;
      const std::string why = encode::EncodePngSequence(
          drawn, animation, stem,
          [&](const std::string& name, std::span<const std::uint8_t> png) -> encode::TError {
            const std::string file = folder + "/" + name;
            // Must be asked before the write, after which the file would be there in either case.
            // Any answer but the refusal for a missing file counts as there, so a file that merely
            // cannot be read is not taken for a new one.
            const bool there = files.Read(file, 0).Error != ReadRefusal(TFileKind::kMissing, 0, 0);
            std::string failed = files.Write(
                file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
            if (failed.empty() && !there) made.push_back(file);
            return failed;
          });
      if (!why.empty()) {
        // If pictures 1 to 3 were written, 2 over an older file, and the fourth fails, 1 and 3 are
        // removed and 2 keeps its new content. The folder stays.
        for (const std::string& file : made) files.Remove(file);
      }
      return why;
    }
    case TExportKind::kSpriteSheet: {
      // The description is gathered in memory while the picture is encoded, so a picture that
      // fails leaves no new JSON behind.
      encode::TMemorySink description;
      std::string why = WriteEncoded(files, path, [&](encode::TByteSink& out) {
        return encode::EncodeSpriteSheet(drawn, animation, NameOf(path), StemOf(path), out,
                                         description);
      });
      if (!why.empty()) return why;
      why = files.Write(ExportSheetJson(path),
                        std::string_view(reinterpret_cast<const char*>(description.Bytes.data()),
                                         description.Bytes.size()));
      // The picture is whole and stays; what describes it could not be written beside it.
      if (!why.empty()) return "the picture was written, but not " + ExportSheetJson(path) + ": " + why;
      return {};
    }
  }
  return {};
}
