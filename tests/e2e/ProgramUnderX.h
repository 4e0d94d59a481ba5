// The fixture of the end-to-end tests: the built program under a real X server (Xvfb, one per
// test, on a display number it picks itself), optionally a window manager from Debian, real input
// events through XTest, the title, the pixels and the pointer's shape read back from the server.
// Nothing here links the program's code; it sees only what the X server sees.
//
// Points are given in surface pixels: the position of the program's own window (its client area,
// inside any frame a window manager adds) on the root plus the point. The server, the children
// and the search for the program's windows are the X session's (tests/support/XSession.h).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Xlib defines macros such as None and Status that clash with names inside GoogleTest's headers,
// so it comes after them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

// By its path from here, so that every test program that includes this header finds it.
#include "../support/XSession.h"

namespace e2e {

using namespace std::chrono_literals;
using xsession::Child;
using xsession::Clock;
using xsession::CurrentEnvironment;
using xsession::IgnoreXError;
using xsession::kStartTimeout;
using xsession::kTimeout;
using xsession::ProgramEnvironment;
using xsession::WaitUntil;

// For another program the tests start on their display: this environment with DISPLAY set to it.
inline std::vector<std::string> EnvironmentOnDisplay(const std::string& display) {
  std::vector<std::string> env;
  for (const std::string& e : CurrentEnvironment()) {
    if (e.rfind("DISPLAY=", 0) != 0) env.push_back(e);
  }
  env.push_back("DISPLAY=" + display);
  return env;
}

// A log path with no earlier run's log in it: an old "ready" would be taken for this run's.
inline std::string FreshLog(const std::string& path) {
  std::remove(path.c_str());
  return path;
}

inline std::vector<std::string> HelperCommand(const char* program,
                                              const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// 0xRRGGBB, as the X server stores a pixel of a 24-bit TrueColor window.
using Rgb = std::uint32_t;
constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kOrange = 0xFF8800;

struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<Rgb> Pixels;
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
  Rgb At(int x, int y) const { return Contains(x, y) ? Pixels[y * Width + x] : 0xFF000000u; }
};

inline std::string Hex(Rgb c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c));
  return buf;
}

struct Expected {
  const char* What;
  int X, Y;
  Rgb Color;
};

// The start-up picture: both roots orange, the chain's first joint red, and points well away
// from both figures white.
inline const Expected kStartUp[] = {
    {"manikin root", 170, 170, kOrange},
    {"chain root", 10, 310, kOrange},
    {"chain joint 1", 63, 310, kRed},
    {"top left", 5, 5, kWhite},
    {"top right", 334, 5, kWhite},
    {"left of the manikin", 60, 200, kWhite},
    {"right of the manikin", 300, 100, kWhite},
    {"bottom right", 334, 334, kWhite},
};

class ProgramUnderX : public ::testing::Test {
 protected:
  // The window manager to run before the program starts (a path), or nullptr for none.
  virtual const char* WindowManager() const { return nullptr; }
  // The command that starts the program: its path and arguments, or whatever execs it in the end.
  virtual std::vector<std::string> ProgramCommand() const { return {STICKPOSE_EXE}; }
  // The program's XDG_STATE_HOME, where it keeps its recovery copy; empty: a fresh one.
  virtual std::string StateFolder() const { return {}; }

  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    name_ = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name_) {
      if (c == '/') c = '_';
    }

    std::remove(Screenshot().c_str());  // a stale one would mislead
    StartServer();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start; see " << Log("xvfb");
    dpy_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(dpy_, nullptr) << "cannot open display " << display_;
    XSetErrorHandler(IgnoreXError);
    int ev = 0, err = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(dpy_, &ev, &err, &major, &minor)) << "no XTest on Xvfb";
    if (const char* wm = WindowManager()) {
      // Not this environment's own DISPLAY appended to: the first one wins, and on a desktop
      // that would put the window manager on the desktop's display.
      std::vector<std::string> env = EnvironmentOnDisplay(display_);
      // A click that races the window manager's move of the window can land beside it. IceWM's
      // desktop then opens its root menu or window list, and its task bar offers the window list
      // too; they would cover the window the tests read back.
      const std::string icewm = std::string(STICKPOSE_E2E_OUTPUT_DIR) + "/icewm";
      mkdir(icewm.c_str(), 0755);
      std::ofstream(icewm + "/preferences") << "DesktopMenuButton=0\nDesktopWinListButton=0\n"
                                               "DesktopWinMenuButton=0\nShowTaskBar=0\n";
      env.push_back("ICEWM_PRIVCFG=" + icewm);
      // Openbox's own configuration binds the wheel over the desktop to switching desktops, which
      // would take the window away; one desktop and no bindings at all. IceWM ignores this.
      const std::string openbox = std::string(STICKPOSE_E2E_OUTPUT_DIR) + "/xdg-config";
      mkdir(openbox.c_str(), 0755);
      mkdir((openbox + "/openbox").c_str(), 0755);
      std::ofstream(openbox + "/openbox/rc.xml")
          << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
             "  <desktops><number>1</number></desktops>\n</openbox_config>\n";
      env.push_back("XDG_CONFIG_HOME=" + openbox);
      wm_.emplace(std::vector<std::string>{wm}, env, Log("wm"));
      // A window manager announces itself on the root once it manages the screen.
      const Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
      ASSERT_TRUE(WaitUntil([&] { return RootHas(check) || !wm_->Running(); }, kStartTimeout) &&
                  wm_->Running())
          << wm << " did not start; see " << Log("wm");
    }

    // A state folder of its own, so that nothing one run leaves reaches the next; or the test's,
    // which starts the program again on it.
    std::string state = StateFolder();
    if (state.empty()) {
      char stateDir[] = "/tmp/stickpose-e2e-state-XXXXXX";
      ASSERT_NE(mkdtemp(stateDir), nullptr);
      state_dir_ = stateDir;
      state = state_dir_;
    }
    program_.emplace(ProgramCommand(), ProgramEnvironment(display_, state), Log("stickpose"));
    ASSERT_TRUE(program_->Started());
    WaitUntil([&] { return FindWindow() || !program_->Running(); }, kStartTimeout);
    ASSERT_NE(win_, 0u) << (program_->Running() ? "no mapped window of the program"
                                                : "the program exited")
                        << "; see " << Log("stickpose");
    // Input is driven only once the first picture is on the screen, so the program is past
    // start-up and its window takes events.
    ASSERT_TRUE(WaitUntil([&] { return Grab().At(63, 310) == kRed; }, kStartTimeout))
        << "the start-up picture did not appear";
  }

  void TearDown() override {
    // A crash on the last event would otherwise pass unseen.
    if (program_ && win_ != 0 && expectRunning_) {
      EXPECT_TRUE(program_->Running()) << "the program died";
    }
    if (HasFailure() && win_ != 0) {
      if (SavePpm(Grab(), Screenshot())) std::printf("screenshot: %s\n", Screenshot().c_str());
      std::printf("logs: %s, %s\n", Log("stickpose").c_str(), Log("xvfb").c_str());
    }
    program_.reset();
    wm_.reset();
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
    dpy_ = nullptr;
    server_.reset();
    if (!state_dir_.empty()) std::filesystem::remove_all(state_dir_);
  }

  // What a failed test leaves behind, in the build tree wherever the tests are run from.
  std::string Log(const char* what) const {
    return std::string(STICKPOSE_E2E_OUTPUT_DIR) + "/" + name_ + "." + what + ".log";
  }
  std::string Screenshot() const {
    return std::string(STICKPOSE_E2E_OUTPUT_DIR) + "/" + name_ + ".ppm";
  }

  // Starts Xvfb on a display number it chooses and reads that number back.
  void StartServer() { display_ = xsession::StartXvfb(STICKPOSE_XVFB, server_, Log("xvfb")); }

  // The program's top-level windows that are mapped, known by their _NET_WM_PID, in stacking
  // order; Qt's other windows (selection owner, client leader) are never mapped. Under a window
  // manager they are children of the frames, so the whole tree is searched.
  std::vector<Window> ProgramWindows() { return xsession::WindowsOfPid(dpy_, program_->Pid()); }

  void CollectProgramWindows(Window parentWindow, Atom pidAtom, std::vector<Window>& found) {
    xsession::CollectWindowsOfPid(dpy_, parentWindow, pidAtom, program_->Pid(), found);
  }

  // The program's main window: at start-up the only window it has mapped.
  bool FindWindow() {
    const std::vector<Window> windows = ProgramWindows();
    if (!windows.empty()) win_ = windows.front();
    return win_ != 0;
  }

  bool RootHas(Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    const bool has =
        XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), property, 0, 1, False, AnyPropertyType,
                           &type, &format, &n, &left, &data) == Success &&
        data != nullptr && n > 0;
    if (data != nullptr) XFree(data);
    return has;
  }

  // The window's title as the server holds it: _NET_WM_NAME (UTF-8), else WM_NAME.
  std::string Title() {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy_, win_, XInternAtom(dpy_, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(dpy_, "UTF8_STRING", False), &type, &format, &n, &left,
                           &data) == Success &&
        data != nullptr && format == 8) {
      title.assign(reinterpret_cast<char*>(data), n);
    } else {
      char* name = nullptr;
      if (XFetchName(dpy_, win_, &name) && name != nullptr) title = name;
      if (name != nullptr) XFree(name);
    }
    if (data != nullptr) XFree(data);
    return title;
  }

  // Waits for the title and returns it, so a mismatch reports what the title ended as.
  std::string TitleAfterWaiting(const std::string& wanted) {
    std::string title;
    WaitUntil([&] { return (title = Title()) == wanted; });
    return title;
  }

  Picture Grab() {
    Picture pic;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy_, win_, &a)) return pic;
    XImage* img = XGetImage(dpy_, win_, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (img == nullptr) return pic;
    pic.Width = a.width;
    pic.Height = a.height;
    pic.Pixels.resize(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        pic.Pixels[y * a.width + x] = static_cast<Rgb>(XGetPixel(img, x, y) & 0xFFFFFF);
      }
    }
    XDestroyImage(img);
    return pic;
  }

  static bool SavePpm(const Picture& pic, const std::string& path) {
    if (pic.Width == 0) return false;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << pic.Width << ' ' << pic.Height << "\n255\n";
    for (Rgb c : pic.Pixels) {
      const char rgb[3] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8),
                           static_cast<char>(c)};
      out.write(rgb, 3);
    }
    return static_cast<bool>(out);
  }

  // Waits until every expected pixel shows, then reports each one that does not.
  template <std::size_t N>
  void ExpectPixels(const Expected (&expected)[N]) {
    Picture pic;
    WaitUntil([&] {
      pic = Grab();
      for (const Expected& e : expected) {
        if (pic.At(e.X, e.Y) != e.Color) return false;
      }
      return true;
    });
    for (const Expected& e : expected) {
      EXPECT_EQ(Hex(pic.At(e.X, e.Y)), Hex(e.Color))
          << e.What << " at (" << e.X << ", " << e.Y << ")";
    }
  }

  // Puts the pointer on surface pixel (x, y).
  void MoveTo(int x, int y) {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(dpy_, win_, DefaultRootWindow(dpy_), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), rx, ry, CurrentTime);
    XSync(dpy_, False);
  }

  void Button(unsigned button, bool down) {
    XTestFakeButtonEvent(dpy_, button, down ? True : False, CurrentTime);
    XSync(dpy_, False);
  }

  // Presses or releases the key of that keysym (XK_Caps_Lock, XK_Control_L, XK_z, ...).
  void Key(KeySym sym, bool down) {
    const KeyCode key = XKeysymToKeycode(dpy_, sym);
    ASSERT_NE(key, 0) << "the server's keymap has no key for keysym " << sym;
    XTestFakeKeyEvent(dpy_, key, down ? True : False, CurrentTime);
    XSync(dpy_, False);
  }

  void CapsLock(bool down) { Key(XK_Caps_Lock, down); }

  // Presses the keys in order and releases them in the opposite order.
  void Chord(std::initializer_list<KeySym> keys) {
    for (KeySym k : keys) Key(k, true);
    for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) Key(*k, false);
  }

  // Puts the pointer at (x, y) on the root window, wherever the program's window is.
  void MoveToRoot(int x, int y) {
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
    XSync(dpy_, False);
  }

  // A window of the test's own, away from the program's, to take the keyboard from it.
  Window OtherWindow() {
    if (other_ == 0) {
      other_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 100, 100, 0, 0, 0);
      XMapWindow(dpy_, other_);
      XSync(dpy_, False);
      WaitUntil([&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(dpy_, other_, &a) && a.map_state == IsViewable;
      });
    }
    return other_;
  }

  void Focus(Window w) {
    XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime);
    XSync(dpy_, False);
  }

  // The pointer's image as the server shows it now, to tell one shape from another.
  std::vector<unsigned long> CursorImage() {
    std::vector<unsigned long> pixels;
    if (XFixesCursorImage* c = XFixesGetCursorImage(dpy_)) {
      pixels.assign(c->pixels, c->pixels + c->width * c->height);
      pixels.push_back(c->width);
      pixels.push_back(c->height);
      XFree(c);
    }
    return pixels;
  }

  // Asks the program to close its window, as a window manager's close button does.
  void CloseWindow() { Close(win_); }

  // Asks a window to close, as a window manager's close button does.
  void Close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, w, False, NoEventMask, &e);
    XSync(dpy_, False);
  }

  // The program's resident memory in kB, from /proc (its peak with "VmHWM:"); 0 when it is gone.
  long ResidentKb(const char* field = "VmRSS:") const {
    std::ifstream status("/proc/" + std::to_string(program_->Pid()) + "/status");
    const std::string name = field;
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
    }
    return 0;
  }

  bool CapsLockLit() {
    // The lock modifier is set exactly while the light is on.
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return (mask & LockMask) != 0;
  }

  // Presses at from, moves in a few steps to to and releases there, as a hand would.
  void Drag(int fromX, int fromY, int toX, int toY, unsigned button = 1) {
    MoveTo(fromX, fromY);
    Button(button, true);
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i) {
      MoveTo(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
    }
    Button(button, false);
  }

  std::string name_;
  std::optional<Child> server_;
  std::optional<Child> wm_;
  std::string display_;
  std::string state_dir_;  // the program's XDG_STATE_HOME, removed at the end
  Display* dpy_ = nullptr;
  std::optional<Child> program_;
  Window win_ = 0;
  Window other_ = 0;
  // Cleared by a test that ends the program itself.
  bool expectRunning_ = true;
};

}  // namespace e2e
