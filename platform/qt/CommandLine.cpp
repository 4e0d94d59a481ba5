#include "CommandLine.h"

#include <array>
#include <string_view>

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

template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

constexpr std::string_view kUsage =
    "Usage: stickpose [Qt options] [FILE]\n"
    "       stickpose --help | --version\n"
    "Pose two-dimensional stick figures with the mouse.\n"
    "\n"
    "  FILE            a scene saved with Ctrl+S, to open at start-up\n"
    "  -h, --help      print this help and exit\n"
    "  -v, --version   print the version and exit\n"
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
    "it under another name, Ctrl+O opens one, Ctrl+E exports the picture as PNG or SVG. Ctrl+Q or\n"
    "Ctrl+W quits.\n"
    "Frames: Ctrl+Shift+D adds a copy of the frame after it and goes there; Right and Left go to\n"
    "the next and the previous frame, Home and End to the first and the last; Ctrl+Delete removes\n"
    "the frame, Alt+Left and Alt+Right move it; Up and Down change the frame rate; O shows the\n"
    "onion skin; Space plays and stops.\n"
    "Qt's own options, such as -platform NAME or -display NAME, are passed on to Qt.\n"
    "See stickpose(1).\n";

CommandLineVerdict Refuse(std::string line) {
  return {
      CommandLineVerdict::Action::Error, "stickpose: " + line + " (see stickpose --help)\n", 2, {}};
}

}  // namespace

CommandLineVerdict JudgeCommandLine(int argc, const char* const* argv) {
  CommandLineVerdict run;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      return {CommandLineVerdict::Action::Help, std::string(kUsage), 0, {}};
    }
    if (arg == "-v" || arg == "--version") {
      return {CommandLineVerdict::Action::Version, "stickpose " STICKPOSE_VERSION "\n", 0, {}};
    }
    if (arg.empty()) return Refuse("an empty argument names no file");
    if (arg == "-") return Refuse("reads no scene from standard input: '-'");
    if (arg[0] != '-') {
      if (!run.File.empty()) return Refuse("opens one file at a time: '" + std::string(arg) + "'");
      run.File = arg;
      continue;
    }
    std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
    if (OneOf(name, kQtFlags)) continue;
    if (OneOf(name, kQtOptionsWithValue)) {
      if (i + 1 == argc) return Refuse("option '" + std::string(arg) + "' needs a value");
      ++i;
      continue;
    }
    if (const std::size_t eq = name.find('=');
        eq != std::string_view::npos && OneOf(name.substr(0, eq), kQtOptionsWithEquals)) {
      continue;
    }
    return Refuse("unknown option '" + std::string(arg) + "'");
  }
  return run;
}

}  // namespace stickpose
