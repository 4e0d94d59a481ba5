// The command line's export: a scene file's frames written to a picture, an animation, a folder of
// pictures or a sprite sheet, with no window, through the same export as the window's Ctrl+E.
#pragma once

#include <string>

#include "Export.h"
#include "Files.h"

/// What `stickpose --export` was asked.
struct TExportCommand {
  std::string File;  ///< the scene or animation to export
  std::string To;    ///< where to; its end says the type (ExportKindOfCommand)
  int Scale = 1;
  int FirstFrame = 1, LastFrame = 0;  ///< counted from 1, both included; 0: the last there is
  bool Transparent = false;
  bool Handles = true;
};

/// The kind `to` names by its end: .png a still picture of the first frame, .apng, .gif, .webp,
/// .svg, .json a sprite sheet (its PNG beside it, of the same name), and a name ending in '/' or
/// with no extension a folder of a PNG sequence; none for an extension the program cannot write.
std::optional<TExportKind> ExportKindOfCommand(const std::string& to);

/// Reads the file, exports its frames as asked, and returns "" when done, else why not in one line
/// (the file that cannot be read or holds no sound pose, the frames it does not have, the type no
/// export writes, what the writing met). FigureTypes must hold the built-in types.
std::string RunExportCommand(const TExportCommand& command, TFiles& files,
                             const TPixelCanvasMaker& makeCanvas);
