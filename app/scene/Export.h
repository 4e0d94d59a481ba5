// Export: the frames of an animation (or the one scene there is) written as a picture, an animated
// picture, a folder of pictures or a sprite sheet, drawn on the backend's pixel canvas and encoded
// by the program itself. The window's Ctrl+E and the command line's --export both come here, so the
// same choices give the same bytes. Every file is written aside and put in place only once whole.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Files.h"
#include "PixelCanvas.h"
#include "Scene.h"

/// What an export writes.
enum class TExportKind : std::uint8_t {
  kPng,          ///< the current frame
  kSvg,          ///< the current frame, as vectors
  kGif,          ///< every frame, looping forever
  kApng,         ///< animated PNG
  kWebP,         ///< animated lossless WebP
  kPngSequence,  ///< a folder of name-0001.png, name-0002.png, ...
  kSpriteSheet,  ///< one PNG of every frame in a grid, and a JSON of where each lies
};

/// One type of the export's dialog.
struct TExportType {
  TExportKind Kind;
  const char* Name;       ///< as the dialog lists it
  const char* Extension;  ///< what the name ends in; for a sequence, the folder has none
  bool Animated;          ///< every frame, rather than the current one
  bool Scaled;            ///< takes a size
  bool CanBeTransparent;  ///< takes a background left transparent
};

/// The types, in the order the dialog lists them.
std::span<const TExportType> ExportTypes();
/// The type of that kind.
const TExportType& ExportTypeOf(TExportKind kind);
/// The kind a file's name asks for by its extension (case aside; "apng" and "png" both name PNGs,
/// which are animated when `animatedPng`), or none for a name without an extension or with one the
/// program cannot write.
std::optional<TExportKind> ExportKindOfName(std::string_view path, bool animatedPng);
/// The extensions the program writes, for a refusal: "png, apng, gif, webp, svg".
std::string ExportExtensions();

/// The JSON a sprite sheet written to `path` has beside it: the same name, .json.
std::string ExportSheetJson(const std::string& path);

/// The sizes an export is drawn at, in device pixels per surface pixel.
inline constexpr int kMinExportScale = 1;
inline constexpr int kMaxExportScale = 4;

/// The choices an export takes where they apply.
struct TExportOptions {
  /// Device pixels per surface pixel, kMinExportScale to kMaxExportScale: drawn at that ratio.
  int Scale = 1;
  /// No background: PNG, animated PNG, WebP, the sequence and the sheet; GIF with one
  /// transparent colour.
  bool Transparent = false;
  /// Whether the handles and the rings of pins are drawn, as the surface shows them or not.
  bool Handles = true;
};

/// The frames to export: `Count` scenes of `Width` x `Height` surface pixels at `Rate` frames a
/// second, `Frame(k)` the k-th of them; `Current` the one a still picture takes.
struct TExportFrames {
  std::function<const TScene&(int)> Frame;
  int Count = 1;
  int Current = 0;
  int Rate = 12;
  int Width = 340;
  int Height = 340;
};

/// Makes the canvases frames are drawn on (TWidgetSet::MakePixelCanvas).
using TPixelCanvasMaker =
    std::function<std::unique_ptr<TPixelCanvas>(int width, int height, int ratio, bool transparent)>;

/// Writes `frames` as `kind` to `path` (a folder for a sequence, which is made if need be; the
/// sheet's JSON beside it, ExportSheetJson) through `files`. Returns "" when done, else why not,
/// in one phrase. Nothing is left half written; a sequence that fails midway takes away the
/// pictures it made, and leaves those it replaced; a sheet whose JSON cannot be written keeps its
/// picture, and says so.
std::string Export(TExportKind kind, const std::string& path, const TExportFrames& frames,
                   const TExportOptions& options, const TPixelCanvasMaker& makeCanvas,
                   TFiles& files);
