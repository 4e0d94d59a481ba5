// The program's own command line: --help and --version, and a refusal of anything else that Qt
// would not take. Plain C++, so the rules are tested without a display; main.cpp acts on the
// verdict before the Qt application exists, so --help works where no display is.
#pragma once

#include <string>

namespace stickpose {

struct CommandLineVerdict {
  enum class Action { Run, Help, Version, Error };
  Action What = Action::Run;
  /// What to print: the usage or version line for stdout, the one error line for stderr; empty
  /// for Run. Ends in a newline.
  std::string Text;
  /// The process's exit status for everything but Run: 0 for Help and Version, 2 for Error.
  int ExitCode = 0;
};

/// Judges argv[1..argc-1]. Qt's own options (-platform NAME, -display NAME, -style=NAME, ...) and
/// their values are passed over for Qt to read; the first other argument decides, so
/// `stickpose --version --bogus` prints the version. No arguments at all mean Run.
CommandLineVerdict JudgeCommandLine(int argc, const char* const* argv);

}  // namespace stickpose
