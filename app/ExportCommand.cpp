/*
 * Exports the frames of a scene file with no window, returning an empty string on success and an
 * explanation otherwise. The type is settled from the target's name before anything is read. Then
 * the file is read, parsed and split into frames, the asked range is checked against their count,
 * and Export writes the result.
 */
#include "ExportCommand.h"

#include <algorithm>

#include "Paths.h"
#include "PoseText.h"

std::optional<TExportKind> ExportKindOfCommand(const std::string& to) {
  const std::string extension = ExtensionOf(to);
  if (extension.empty()) return TExportKind::kPngSequence;
  if (extension == "json") return TExportKind::kSpriteSheet;
  return ExportKindOfName(to, false);
}

std::string RunExportCommand(const TExportCommand& command, TFiles& files,
                             const TPixelCanvasMaker& makeCanvas) {
  const std::optional<TExportKind> kind = ExportKindOfCommand(command.To);
  if (!kind) {
    return "cannot write " + std::string(NameOf(command.To)) + ": the types written are " +
           ExportExtensions() + ", json (a sprite sheet) and a folder (a PNG sequence)";
  }
  if (command.To == command.File) return "cannot write " + command.To + ": it is the file exported";
  const TFileRead file = files.Read(command.File, kMaxAnimationFileBytes);
  if (!file.Error.empty()) return "cannot read " + command.File + ": " + file.Error;
  TPoseRead read = ReadPose(file.Bytes, kMaxAnimationFileBytes);
  if (!read.Error.empty()) {
    // One line: the reader's words, without the line break of the window's two-line messages.
    std::string why = read.Error;
    std::replace(why.begin(), why.end(), '\n', ' ');
    return command.File + ": " + why;
  }
  // Taken out first, because the next line moves from read.
  const int rate = read.FrameRate;
  const std::vector<TScene> frames = FramesOf(std::move(read));

  const int count = static_cast<int>(frames.size());
  const int last = command.LastFrame == 0 ? count : command.LastFrame;
  if (command.FirstFrame > count || last > count) {
    return command.File + " has " + std::to_string(count) + (count == 1 ? " frame" : " frames");
  }
  TExportFrames chosen;
  // Both ends count: frames 3 to 5 give 3, and k = 0 below then reads frames[2].
  chosen.Count = last - command.FirstFrame + 1;
  chosen.Current = 0;
  chosen.Rate = rate;
  // Hands out references into frames and reads command by reference, so it may be called only
  // while this function runs.
  chosen.Frame = [&](int k) -> const TScene& {
    return frames[static_cast<std::size_t>(command.FirstFrame - 1 + k)];
  };
  TExportOptions options;
  options.Scale = command.Scale;
  options.Transparent = command.Transparent;
  options.Handles = command.Handles;
  std::string path = command.To;
  // A sprite sheet is two files: for out/walk.json the picture goes to out/walk.png.
  if (*kind == TExportKind::kSpriteSheet) path = FolderOf(path) + StemOf(path) + ".png";
  // What is exported is never written over what it was read from.
  for (const std::string& written : {path, *kind == TExportKind::kSpriteSheet ? command.To : path}) {
    // command.To was already compared before the reading; this catches the sheet's PNG, whose name
    // is derived, when it is the file exported.
    if (written == command.File) return "cannot write " + written + ": it is the file exported";
  }
  const std::string why = Export(*kind, path, chosen, options, makeCanvas, files);
  return why.empty() ? why : "cannot write " + command.To + ": " + why;
}
