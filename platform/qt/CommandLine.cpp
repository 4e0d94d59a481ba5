/*
 * Judges the program's arguments and returns a verdict: what to do, the text to print, the exit
 * code and the values read. It prints nothing and does not exit; that is left to the caller.
 * JudgeCommandLine first looks for --export and, if it is there, hands the whole line to
 * JudgeExport, which has its own options and refuses Qt's. Otherwise it goes through the arguments
 * in order, steps over Qt's options and keeps one file name. The first argument that asks for help
 * or the version, or cannot be accepted, decides the verdict.
 */
#include "CommandLine.h"

#include <array>
#include <string_view>
#include <utility>

#ifndef STICKPOSE_VERSION
#error "STICKPOSE_VERSION must come from the project version"
#endif

namespace stickpose {
namespace {

// The options QApplication and its X11 platform plugin read from argv, without the leading
// dash. Qt also takes them with two dashes.
constexpr std::array<std::string_view, 17> kQtOptionsWithValue = {
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "geometry",
    "qwindowtitle",    "title",
    "qwindowicon",     "icon",
    "display",         "name",
    "visual",          "session",
    "style",           "stylesheet",
    "qmljsdebugger"};
constexpr std::array<std::string_view, 6> kQtFlags = {"reverse", "nograb",      "dograb",
                                                      "sync",    "widgetcount", "testability"};
// The ones QApplication also reads as -option=value.
constexpr std::array<std::string_view, 3> kQtOptionsWithEquals = {"style", "stylesheet",
                                                                  "qmljsdebugger"};

// Compares whole names, case included, so "style=x" does not match "style".
template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

// The limits and options told here are repeated in JudgeExport's checks and in kExportUsage;
// change them together.
constexpr std::string_view kUsage =
    "Usage: stickpose [Qt options] [FILE]\n"
    "       stickpose --export OUT [--scale N] [--frames A-B] [--transparent] [--no-handles] FILE\n"
    "       stickpose --help | --version\n"
    "Pose two-dimensional stick figures with the mouse.\n"
    "\n"
    "  FILE            a scene saved with Ctrl+S, to open at start-up\n"
    "  -h, --help      print this help and exit\n"
    "  -v, --version   print the version and exit\n"
    "  --export OUT    write FILE's frames to OUT, with no window and no display, and exit: the\n"
    "                  type by OUT's end (.png the first frame, .apng, .gif, .webp, .svg, .json a\n"
    "                  sprite sheet with its PNG beside it; a folder for a PNG sequence)\n"
    "  --scale N       draw at N device pixels per pixel, 1 to 4 (1 at first)\n"
    "  --frames A-B    only frames A to B, counted from 1\n"
    "  --transparent   no background (PNG, animated PNG, WebP; GIF with one transparent colour)\n"
    "  --no-handles    the figures without their handles\n"
    "\n"
    "Drag a red handle to turn a segment; hold B, or Caps Lock, while dragging to bend it, and\n"
    "Shift as well to keep a small bend; drag an orange handle to move a whole figure; hold Ctrl\n"
    "while dragging a hand or a foot to reach with it. Ctrl+Z undoes a drag, Ctrl+Shift+Z or\n"
    "Ctrl+Y redoes it, Esc cancels the drag in progress. Ctrl+C or Ctrl+Insert copies the picture\n"
    "and the pose, Ctrl+V or Shift+Insert pastes a pose. With the pointer over a figure, Ctrl+D\n"
    "duplicates it, Delete or BackSpace removes it, the wheel makes it larger or smaller and M\n"
    "mirrors it; Ctrl+N adds a manikin there, Ctrl+Shift+N a chain. With the pointer on a hand, a\n"
    "foot or a link, P pins it where it is while the rest of its figure moves, and P again lets\n"
    "it go. H hides the handles, and shows them again. Ctrl+S saves the scene, Ctrl+Shift+S saves\n"
    "it under another name, Ctrl+O opens one, Ctrl+E exports it as a picture, an animation, a\n"
    "folder of pictures or a sprite sheet. Ctrl+Q or Ctrl+W quits.\n"
    "Frames: Ctrl+Shift+D adds a copy of the frame after it and goes there; Right and Left go to\n"
    "the next and the previous frame, Home and End to the first and the last; Ctrl+Delete removes\n"
    "the frame, Alt+Left and Alt+Right move it; Up and Down change the frame rate; O shows the\n"
    "onion skin; Space plays and stops; T makes a frame halfway to the next, Ctrl+T as many as\n"
    "asked.\n"
    "Qt's own options, such as -platform NAME or -display NAME, are passed on to Qt.\n"
    "See stickpose(1).\n";

CommandLineVerdict Verdict(CommandLineVerdict::Action what, std::string text, int exitCode) {
  CommandLineVerdict v;
  v.What = what;
  v.Text = std::move(text);
  v.ExitCode = exitCode;
  return v;
}

// A whole number of at most six digits, from `low` to `high`, or -1.
int Whole(std::string_view text, int low, int high) {
  // Six digits keep n at 999999 or less, so the sum below cannot overflow. Signs and spaces are
  // refused as non-digits, while leading zeros pass: "007" gives 7. The -1 is distinct from a
  // result only while `low` is 0 or more.
  if (text.empty() || text.size() > 6) return -1;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n >= low && n <= high ? n : -1;
}

CommandLineVerdict RefuseExport(const std::string& line) {
  return Verdict(CommandLineVerdict::Action::Error, "stickpose: " + line + "\n" + kExportUsage, 2);
}

// Options and FILE may come in any order. A second --export is refused, but of a repeated --scale
// or --frames the last one counts.
CommandLineVerdict JudgeExport(int argc, const char* const* argv) {
  CommandLineVerdict v;
  v.What = CommandLineVerdict::Action::Export;
  bool to = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool valued = arg == "--export" || arg == "--scale" || arg == "--frames";
    // Checked once for the three options that take a value, so that argv[++i] in their branches
    // stays below argc.
    if (valued && i + 1 == argc) return RefuseExport("option '" + std::string(arg) + "' needs a value");
    if (arg == "--export") {
      if (to) return RefuseExport("--export is given twice");
      to = true;
      v.ExportTo = argv[++i];
      if (v.ExportTo.empty()) return RefuseExport("--export names no file");
    } else if (arg == "--scale") {
      v.Scale = Whole(argv[++i], 1, 4);
      if (v.Scale < 0) return RefuseExport("--scale takes 1, 2, 3 or 4");
    } else if (arg == "--frames") {
      // "3-7" splits at its first dash into 3 and 7. Without a dash, substr takes the whole text,
      // so "5" gives frames 5 to 5. "2-3-4" leaves "3-4" for the second number, which Whole
      // refuses.
      const std::string_view range = argv[++i];
      const std::size_t dash = range.find('-');
      v.FirstFrame = Whole(range.substr(0, dash), 1, 999999);
      v.LastFrame = dash == std::string_view::npos ? v.FirstFrame
                                                   : Whole(range.substr(dash + 1), 1, 999999);
      // The second test also catches a last frame that could not be read: "3-" gives 3 and -1, and
      // -1 is less than 3. Whether the scene has that many frames is not checked here.
      if (v.FirstFrame < 0 || v.LastFrame < v.FirstFrame) {
        return RefuseExport("--frames takes A-B, frames counted from 1, A no later than B");
      }
    } else if (arg == "--transparent") {
      v.Transparent = true;
    } else if (arg == "--no-handles") {
      v.Handles = false;
    } else if (arg.starts_with("-") && arg != "-") {
      return RefuseExport("unknown option '" + std::string(arg) + "'");
    } else {
      if (!v.File.empty()) return RefuseExport("exports one file at a time: '" + std::string(arg) + "'");
      if (arg == "-" || arg.empty()) return RefuseExport("names no file to export");
      v.File = arg;
    }
  }
  // ExportTo needs no such check: the caller saw --export on the line, and it was either read with
  // its value or refused as the value of --scale or --frames.
  if (v.File.empty()) return RefuseExport("names no file to export");
  return v;
}

// Unlike RefuseExport, points to --help instead of adding the usage lines; the exit code is 2 in
// both.
CommandLineVerdict Refuse(std::string line) {
  return Verdict(CommandLineVerdict::Action::Error, "stickpose: " + line + " (see stickpose --help)\n", 2);
}

}  // namespace

const char* const kExportUsage =
    "Usage: stickpose --export OUT [--scale N] [--frames A-B] [--transparent] [--no-handles] "
    "FILE\n";

CommandLineVerdict JudgeCommandLine(int argc, const char* const* argv) {
  // A pass of its own, so that arguments standing before --export are judged by the export rules
  // too.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--export") return JudgeExport(argc, argv);
  }
  CommandLineVerdict run;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Returns without looking at the rest: "--help --bogus" prints the help, while "--bogus
    // --help" is refused.
    if (arg == "-h" || arg == "--help") {
      return Verdict(CommandLineVerdict::Action::Help, std::string(kUsage), 0);
    }
    if (arg == "-v" || arg == "--version") {
      return Verdict(CommandLineVerdict::Action::Version, "stickpose " STICKPOSE_VERSION "\n", 0);
    }
    // Must come before arg[0] is read below, as an empty view has no first character.
    if (arg.empty()) return Refuse("an empty argument names no file");
    if (arg == "-") return Refuse("reads no scene from standard input: '-'");
    if (arg[0] != '-') {
      if (!run.File.empty()) return Refuse("opens one file at a time: '" + std::string(arg) + "'");
      run.File = arg;
      continue;
    }
    // Takes off one or two dashes, no more. A bare "--" leaves an empty name, which ends as an
    // unknown option.
    std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
    if (OneOf(name, kQtFlags)) continue;
    if (OneOf(name, kQtOptionsWithValue)) {
      if (i + 1 == argc) return Refuse("option '" + std::string(arg) + "' needs a value");
      // Skips the value unread, so that in "-title Pose scene.json" the word Pose is not taken for
      // the file.
      ++i;
      continue;
    }
    // For "-style=fusion" the name before the sign is "style", which is in the list, and no
    // further argument is skipped. "-platform=xcb" is refused, as platform takes its value only as
    // the next argument.
    if (const std::size_t eq = name.find('=');
        eq != std::string_view::npos && OneOf(name.substr(0, eq), kQtOptionsWithEquals)) {
      continue;
    }
    return Refuse("unknown option '" + std::string(arg) + "'");
  }
  return run;
}

}  // namespace stickpose
