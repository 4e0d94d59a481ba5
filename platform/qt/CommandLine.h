// The program's own command line: --help and --version, a scene file to open, and a refusal of
// anything else that Qt would not take. Plain C++, so the rules are tested without a display;
// main.cpp acts on the verdict before the Qt application exists, so --help needs no display.
#pragma once

#include <string>

namespace stickpose {

struct CommandLineVerdict {
  enum class Action { Run, Help, Version, Error, Export };
  Action What = Action::Run;
  /// What to print: the usage or version line for stdout, the one error line for stderr; empty
  /// for Run. Ends in a newline.
  std::string Text;
  /// The process's exit status for everything but Run: 0 for Help and Version, 2 for Error.
  int ExitCode = 0;
  /// For Run: the scene file named to open at start-up, as given; empty for none. For Export: the
  /// file to export.
  std::string File;

  /// For Export: where to, as given; its extension says the type (.png, .apng, .gif, .webp, .svg,
  /// .json for a sprite sheet with its PNG beside it), and a name ending in '/' or with no
  /// extension is a folder for a PNG sequence.
  std::string ExportTo;
  /// Device pixels per surface pixel, 1 to 4.
  int Scale = 1;
  /// The frames, counted from 1, both included; 0 for the last there is.
  int FirstFrame = 1, LastFrame = 0;
  bool Transparent = false;
  bool Handles = true;
};

/// The usage of --export, for a refusal of its command line.
extern const char* const kExportUsage;

/// Judges argv[1..argc-1]. With --export anywhere the command line is an export's and nothing else
/// is taken: a wrong one is refused with the export's usage after the one line. Qt's own options (-platform NAME, -display NAME, -style=NAME, ...) and
/// their values are passed over for Qt to read; the first other option decides, so
/// `stickpose --version --bogus` prints the version. An argument that is no option names the file
/// to open; a second one is refused. No arguments at all mean Run.
CommandLineVerdict JudgeCommandLine(int argc, const char* const* argv);

}  // namespace stickpose
