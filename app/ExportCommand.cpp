#include "ExportCommand.h"

#include "PoseText.h"

namespace {

std::string_view NameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<TExportKind> ExportKindOfCommand(const std::string& to) {
  const std::string_view name = NameOf(to);
  const std::size_t dot = name.rfind('.');
  if (name.empty() || dot == std::string_view::npos || dot == 0) return TExportKind::kPngSequence;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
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
  const TFileRead file = files.Read(command.File, kMaxPoseTextBytes);
  if (!file.Error.empty()) return "cannot read " + command.File + ": " + file.Error;
  TPoseRead read = ReadPose(file.Bytes);
  if (!read.Error.empty()) return command.File + ": " + read.Error;
  const std::vector<TScene> frames{SceneOf(std::move(read.Figures))};

  const int count = static_cast<int>(frames.size());
  const int last = command.LastFrame == 0 ? count : command.LastFrame;
  if (command.FirstFrame > count || last > count) {
    return command.File + " has " + std::to_string(count) + (count == 1 ? " frame" : " frames");
  }
  TExportFrames chosen;
  chosen.Count = last - command.FirstFrame + 1;
  chosen.Current = 0;
  chosen.Frame = [&](int k) -> const TScene& {
    return frames[static_cast<std::size_t>(command.FirstFrame - 1 + k)];
  };
  TExportOptions options;
  options.Scale = command.Scale;
  options.Transparent = command.Transparent;
  options.Handles = command.Handles;
  std::string path = command.To;
  if (*kind == TExportKind::kSpriteSheet) path = path.substr(0, path.size() - 5) + ".png";
  const std::string why = Export(*kind, path, chosen, options, makeCanvas, files);
  return why.empty() ? why : "cannot write " + command.To + ": " + why;
}
