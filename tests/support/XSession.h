// An X session for the programs that drive a window from outside, as a user would: an Xvfb of its
// own on a display number it picks itself (-displayfd), child processes that die with the caller,
// the environment that runs a Qt program one to one on that display, and a program's windows
// found by their _NET_WM_PID. The end-to-end tests (tests/e2e/ProgramUnderX.h) and the window
// benchmark both start their sessions here; it needs Xlib, and nothing of GoogleTest or of the
// program's code.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Xlib defines macros such as None and Status that clash with names in other headers, so it comes
// after them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace xsession {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous: the machine may be busy building, and a first Qt start-up reads fonts and keymaps.
inline constexpr auto kStartTimeout = 30s;
inline constexpr auto kTimeout = 10s;

/// Polls until pred() holds or the time is up; returns the last answer.
template <class Pred>
bool WaitUntil(Pred pred, Clock::duration timeout = kTimeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (pred()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

/// A child process that is stopped, and reaped, when this goes out of scope; it also dies with
/// the process that started it, so a crash leaves no X server behind.
class Child {
 public:
  /// Runs argv[0] with the given environment, stdout and stderr into logPath. keepFd stays open
  /// in the child (-1 for none).
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const std::string& logPath = "/dev/null", int keepFd = -1) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
      }
      if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }

  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }

  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      status_ = status;
      return false;
    }
    return true;
  }

  /// The exit code once it has ended by itself, -1 while it runs or when a signal ended it.
  int ExitCode() {
    if (Running() || !status_ || !WIFEXITED(*status_)) return -1;
    return WEXITSTATUS(*status_);
  }

  /// Asks it to end, and kills it if it has not within five seconds.
  void Stop() {
    if (!Running()) return;
    kill(pid_, SIGTERM);
    if (!WaitUntil([&] { return !Running(); }, 5s)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

inline std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  return env;
}

/// A state folder of its own, fresh and empty, removed when the calling process ends: what the
/// program started there keeps (its recovery copy) reaches no other run.
inline std::string FreshStateFolder() {
  static std::vector<std::string> made;
  static const bool cleanup = [] {
    std::atexit([] {
      for (const std::string& folder : made) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
      }
    });
    return true;
  }();
  (void)cleanup;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") +
                        "/stickpose-state-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  made.push_back(pattern);
  return pattern;
}

/// A program on the given display through Qt's xcb platform, with `stateFolder` as its
/// XDG_STATE_HOME (a fresh one when empty). Settings that would scale or redirect its window are
/// dropped: its pixels are surface pixels one to one.
inline std::vector<std::string> ProgramEnvironment(const std::string& display,
                                                   std::string stateFolder = {}) {
  static const char* const dropped[] = {"DISPLAY=",
                                        "XDG_STATE_HOME=",
                                        "WAYLAND_DISPLAY=",
                                        "QT_QPA_PLATFORM=",
                                        "QT_SCALE_FACTOR=",
                                        "QT_SCREEN_SCALE_FACTORS=",
                                        "QT_AUTO_SCREEN_SCALE_FACTOR=",
                                        "QT_ENABLE_HIGHDPI_SCALING=",
                                        "QT_FONT_DPI=",
                                        "XAUTHORITY="};
  std::vector<std::string> env;
  for (const std::string& e : CurrentEnvironment()) {
    bool keep = true;
    for (const char* d : dropped) keep = keep && e.rfind(d, 0) != 0;
    if (keep) env.push_back(e);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("XDG_STATE_HOME=" + (stateFolder.empty() ? FreshStateFolder() : stateFolder));
  return env;
}

/// Xlib's default error handler ends the process. A window that goes away between two requests
/// only makes those requests fail, and whatever waited on them times out and says so.
inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

/// Starts Xvfb (the program at `xvfb`) in `server`, with one 1024 x 768 screen of 24 bits and no
/// TCP, its output into logPath, on a display number it chooses; returns that display's name
/// (":N"), or "" if it named none within kStartTimeout.
inline std::string StartXvfb(const std::string& xvfb, std::optional<Child>& server,
                             const std::string& logPath = "/dev/null") {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return "";
  server.emplace(std::vector<std::string>{xvfb, "-displayfd", std::to_string(fds[1]), "-screen",
                                          "0", "1024x768x24", "-nolisten", "tcp"},
                 CurrentEnvironment(), logPath, fds[1]);
  close(fds[1]);
  std::string number, display;
  const auto deadline = Clock::now() + kStartTimeout;
  while (Clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') {
      display = ":" + number;
      break;
    }
    number += c;
  }
  close(fds[0]);
  return display;
}

/// Appends to `found` the mapped windows below `parentWindow` whose _NET_WM_PID (`pidAtom`) is
/// `pid`, in stacking order, without looking inside them. Under a window manager they are
/// children of its frames, so the whole tree is searched.
inline void CollectWindowsOfPid(Display* dpy, Window parentWindow, Atom pidAtom, pid_t pid,
                                std::vector<Window>& found) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, parentWindow, &root, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    bool ours = false;
    if (XGetWindowProperty(dpy, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n,
                           &left, &data) == Success &&
        data != nullptr && format == 32 && n == 1 &&
        static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
      ours = true;
      found.push_back(children[i]);
    }
    if (data != nullptr) XFree(data);
    if (!ours) CollectWindowsOfPid(dpy, children[i], pidAtom, pid, found);
  }
  if (children != nullptr) XFree(children);
}

/// The mapped top-level windows of process `pid`, in stacking order. Qt's other windows
/// (selection owner, client leader) are never mapped.
inline std::vector<Window> WindowsOfPid(Display* dpy, pid_t pid) {
  std::vector<Window> found;
  CollectWindowsOfPid(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_WM_PID", False), pid,
                      found);
  return found;
}

}  // namespace xsession
