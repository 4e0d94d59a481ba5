// clipboard_owner.cpp as the tests run it: another program on the test's display that holds the
// clipboard, and what its log says it was asked for and sent.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramUnderX.h"

namespace e2e {

class ClipboardOwner {
 public:
  // Starts clipboard_owner with these arguments on that display, its output into logPath, and
  // waits until it holds the clipboard (Ready).
  ClipboardOwner(const std::string& display, const std::vector<std::string>& args,
                 const std::string& logPath)
      : log_(FreshLog(logPath)),
        child_(HelperCommand(STICKPOSE_CLIPBOARD_OWNER, args), EnvironmentOnDisplay(display),
               log_) {
    ready_ = WaitUntil([&] { return Log().find("ready\n") != std::string::npos; });
  }

  bool Ready() const { return ready_; }

  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The targets it was asked for, in order, one a line.
  std::string Asked() const {
    std::istringstream log(Log());
    std::string asked;
    for (std::string line; std::getline(log, line);) {
      if (line.rfind("asked ", 0) == 0) asked += line.substr(6) + "\n";
    }
    return asked;
  }

  // The bytes it has sent so far in incremental parts.
  std::size_t Sent() const {
    const std::string log = Log();
    const std::size_t at = log.rfind("sent ");
    return at == std::string::npos ? 0 : std::stoull(log.substr(at + 5));
  }

 private:
  std::string log_;
  Child child_;
  bool ready_ = false;
};

}  // namespace e2e
