// Long random sessions of real X input against the built program, as a hostile user and a hostile
// desktop would drive it: buttons chorded and released in any order, warps far outside the
// window and the screen, Caps Lock, Shift and Ctrl pressed and released inside and outside, the
// keyboard taken by another window and given back, the window unmapped and mapped again and
// resized to extremes, under no window manager and under two from Debian. After each burst
// everything held is released and the program must be alive, its title a well-formed readout,
// its picture a white surface with the figures on it, and at the end its memory flat and its CPU
// idle.
//
// STICKPOSE_HOSTILE_ACTIONS sets the actions per session (the default is the short run of
// scripts/test), STICKPOSE_HOSTILE_SEED the seed; a failure prints the seed and the burst.
#include <cmath>
#include <random>
#include <regex>
#include <set>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;

constexpr int kBurst = 100;
constexpr int kDefaultActions = 10000;

int ActionsPerSession() {
  const char* v = std::getenv("STICKPOSE_HOSTILE_ACTIONS");
  return v != nullptr ? std::max(kBurst, std::atoi(v)) : kDefaultActions;
}

// Resizes by another client, 1 x 1 to 2000 x 2000, are left to the long run
// (STICKPOSE_HOSTILE_RESIZES=1), where the session has time for hundreds of them.
bool Resizes() {
  const char* v = std::getenv("STICKPOSE_HOSTILE_RESIZES");
  return v != nullptr && std::atoi(v) != 0;
}

std::uint64_t Seed() {
  const char* v = std::getenv("STICKPOSE_HOSTILE_SEED");
  return v != nullptr ? std::strtoull(v, nullptr, 0) : 0x5EED15;
}

// "Form1", or the readout: two numbers of three significant digits in general format, with the
// point, the comma or another single separator of the locale.
bool WellFormedTitle(const std::string& title) {
  static const std::regex readout(
      "-?[0-9]+(.[0-9]+)?(E-?[0-9]+)? , -?[0-9]+(.[0-9]+)?(E-?[0-9]+)?");
  return title == "Form1" || std::regex_match(title, readout);
}

struct Session {
  const char* Name;
  const char* WindowManager;
  // Whether the session hides the window. Under openbox a window minimized and asked back by
  // another client sometimes stayed unmapped for good (a few times in 10^4 actions), which is
  // between the window manager and Qt and still open; its sessions leave minimizing out.
  bool Hide = true;
};

void PrintTo(const Session& s, std::ostream* os) { *os << s.Name; }

class HostileSession : public ProgramUnderX, public ::testing::WithParamInterface<Session> {
 protected:
  const char* WindowManager() const override { return GetParam().WindowManager; }

  int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }

  // Somewhere to point: a handle of the start-up pose, anywhere on or around the surface, or far
  // away on the root (the server clamps to the screen).
  void Point() {
    static const int handles[][2] = {{63, 310}, {10, 310}, {170, 170}, {116, 310}};
    switch (Pick(0, 3)) {
      case 0: {
        const auto& h = handles[Pick(0, 3)];
        MoveTo(h[0] + Pick(-3, 3), h[1] + Pick(-3, 3));
        break;
      }
      case 1:
        MoveTo(Pick(-40, 380), Pick(-40, 380));
        break;
      case 2:
        MoveToRoot(Pick(-60000, 60000), Pick(-60000, 60000));
        break;
      default:
        MoveToRoot(Pick(0, 1023), Pick(0, 767));
        break;
    }
  }

  // Buttons go down anywhere without a window manager. With one, only over the program's
  // window while it shows: on the desktop and the frames the window manager's own bindings would
  // act (the wheel over the desktop switches to another desktop, the frame's buttons minimize or
  // close, a click opens a menu or a window list over the window), which is not what these
  // sessions test. Moves go anywhere. Returns whether a button may go down.
  bool PressWhereAllowed() {
    if (GetParam().WindowManager == nullptr) return true;
    XWindowAttributes a{};
    if (minimized_ || !XGetWindowAttributes(dpy_, win_, &a) || a.map_state != IsViewable ||
        a.width < 8 || a.height < 8) {
      return false;
    }
    MoveTo(Pick(2, std::min(a.width, 340) - 3), Pick(2, std::min(a.height, 340) - 3));
    return true;
  }

  // Maps the window again: itself without a window manager, through the window manager's
  // activation (what a task bar asks for) with one, since it alone may bring back a minimized
  // window.
  void Restore() {
    minimized_ = false;
    XMapRaised(dpy_, win_);
    if (GetParam().WindowManager != nullptr) {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = win_;
      e.xclient.message_type = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = 2;  // from a pager
      e.xclient.data.l[1] = CurrentTime;
      XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
                 SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
    XSync(dpy_, False);
  }

  void Toggle(std::set<unsigned>& held, unsigned what, const std::function<void(bool)>& press) {
    const bool down = held.count(what) == 0;
    press(down);
    if (down) {
      held.insert(what);
    } else {
      held.erase(what);
    }
  }

  void Act() {
    static const KeySym keys[] = {XK_Caps_Lock, XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R};
    const int what = Pick(0, 99);
    if (what < 40) {
      Point();
    } else if (what < 60) {
      const unsigned button = static_cast<unsigned>(Pick(1, 3));
      if (buttons_.count(button) != 0 || PressWhereAllowed()) {
        Toggle(buttons_, button, [&](bool down) { Button(button, down); });
      }
    } else if (what < 63) {
      // Towards the user or sideways, never away: a figure under the pointer shrinks or stays,
      // so the figures never cover more of the surface than they did at the start.
      const unsigned wheel = static_cast<unsigned>(Pick(5, 7));
      if (PressWhereAllowed()) {
        Button(wheel, true);
        Button(wheel, false);
      }
    } else if (what < 80) {
      const KeySym key = keys[Pick(0, 4)];
      Toggle(keys_, static_cast<unsigned>(key), [&](bool down) { Key(key, down); });
    } else if (what < 88) {
      Focus(Chance(0.5) ? OtherWindow() : win_);
    } else if (what < 92 && !GetParam().Hide) {
      Focus(Chance(0.5) ? OtherWindow() : win_);
    } else if (what < 92) {
      // A window manager takes a window that another client unmaps as withdrawn for good; a
      // desktop hides it by minimizing.
      if (Chance(0.5)) {
        if (GetParam().WindowManager != nullptr) {
          XIconifyWindow(dpy_, win_, DefaultScreen(dpy_));
          minimized_ = true;
        } else {
          XUnmapWindow(dpy_, win_);
        }
      } else {
        Restore();
      }
      XSync(dpy_, False);
    } else if (what < 96 && !Resizes()) {
      Point();
    } else if (what < 96) {
      // 1 x 1 up to well past the surface; a window of 32767 x 32767 would make Qt reserve a
      // 4 GiB backing store on a shared machine.
      const int size = Chance(0.3) ? 1 : Pick(2, 2000);
      XResizeWindow(dpy_, win_, static_cast<unsigned>(size), static_cast<unsigned>(Pick(1, 2000)));
      XSync(dpy_, False);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(Pick(1, 30)));
    }
  }

  // Lets go of everything in a random order and puts the window back as it was.
  void Settle() {
    std::vector<unsigned> b(buttons_.begin(), buttons_.end());
    std::shuffle(b.begin(), b.end(), random_);
    for (unsigned button : b) Button(button, false);
    buttons_.clear();
    std::vector<unsigned> k(keys_.begin(), keys_.end());
    std::shuffle(k.begin(), k.end(), random_);
    for (unsigned key : k) Key(static_cast<KeySym>(key), false);
    keys_.clear();
    if (CapsLockLit()) {
      CapsLock(true);
      CapsLock(false);
    }
    // A click that raced a window manager's move of the window may have landed on its title bar
    // and opened its window menu; Esc closes that, and means nothing to the program now that
    // nothing is held.
    if (GetParam().WindowManager != nullptr) {
      Key(XK_Escape, true);
      Key(XK_Escape, false);
    }
    Restore();
    // Somewhere wholly on the screen, where the server can read the picture back, and the other
    // window where it cannot cover it: a window manager that raises a window given the keyboard
    // may keep it above the program's.
    XMoveResizeWindow(dpy_, win_, 200, 150, 340, 340);
    XMoveWindow(dpy_, OtherWindow(), 800, 600);
    XSync(dpy_, False);
    Focus(win_);
    MoveToRoot(1000, 740);
  }

  // The surface is white but for the figures, which cover far less than half of it.
  bool PictureSane(std::string& why) {
    const Picture pic = Grab();
    if (pic.Width < 340 || pic.Height < 340) {
      XWindowAttributes a{};
      XGetWindowAttributes(dpy_, win_, &a);
      int x = 0, y = 0;
      Window child = 0;
      XTranslateCoordinates(dpy_, win_, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
      why = "no picture of the window: " + std::to_string(a.width) + " x " +
            std::to_string(a.height) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
            "), map state " + std::to_string(a.map_state);
      return false;
    }
    long white = 0;
    for (int y = 0; y < 340; ++y) {
      for (int x = 0; x < 340; ++x) white += pic.At(x, y) == kWhite;
    }
    why = std::to_string(white) + " of 115600 pixels white" + Covering();
    return white > 340 * 340 * 3 / 4;
  }

  // The WM_NAMEs of `w` and its descendants, `depth` levels down.
  std::string NameWithin(Window w, int depth) {
    std::string found;
    char* name = nullptr;
    if (XFetchName(dpy_, w, &name) && name != nullptr) {
      found = name;
      XFree(name);
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (depth > 0 && XQueryTree(dpy_, w, &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i) {
        const std::string inner = NameWithin(children[i], depth - 1);
        if (!inner.empty()) found += (found.empty() ? "" : "/") + inner;
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // The windows stacked above the program's that overlap it, for the message of a failure: what
  // the server reads back where they lie is theirs.
  std::string Covering() {
    Window root = DefaultRootWindow(dpy_), parent = 0, *children = nullptr, top = win_;
    unsigned count = 0;
    // The program's top-level as the root sees it: its own window, or a window manager's frame.
    while (XQueryTree(dpy_, top, &root, &parent, &children, &count) && parent != root) {
      if (children != nullptr) XFree(children);
      children = nullptr;
      top = parent;
    }
    if (children != nullptr) XFree(children);
    children = nullptr;
    XWindowAttributes ours{};
    if (!XGetWindowAttributes(dpy_, top, &ours) ||
        !XQueryTree(dpy_, root, &root, &parent, &children, &count)) {
      return "";
    }
    std::string found;
    bool above = false;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (children[i] == top) above = true;
      if (!above || children[i] == top || !XGetWindowAttributes(dpy_, children[i], &a) ||
          a.map_state != IsViewable || a.x >= ours.x + ours.width || ours.x >= a.x + a.width ||
          a.y >= ours.y + ours.height || ours.y >= a.y + a.height) {
        continue;
      }
      found += "; covered by " + std::to_string(a.width) + " x " + std::to_string(a.height) +
               " at (" + std::to_string(a.x) + ", " + std::to_string(a.y) + ")" + " \"" +
               NameWithin(children[i], 3) + "\"";
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  long CpuTicks() const {
    std::ifstream stat("/proc/" + std::to_string(program_->Pid()) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
  }

  std::mt19937_64 random_;
  std::set<unsigned> buttons_;
  std::set<unsigned> keys_;
  bool minimized_ = false;
};

TEST_P(HostileSession, SurvivesAndStaysSane) {
  const std::uint64_t seed = Seed() ^ std::hash<std::string>{}(GetParam().Name);
  random_.seed(seed);
  const int actions = ActionsPerSession();
  const int bursts = actions / kBurst;
  OtherWindow();
  // The working set once the session has been through most of what it does (a tenth of its
  // bursts): a resize to 2000 x 2000 grows Qt's backing store to 16 MB, and the heap keeps
  // some of that when the window is small again.
  const int settledBurst = bursts / 10;
  long settledKb = 0;
  long peakKb = 0;
  const auto started = Clock::now();
  for (int burst = 0; burst < bursts; ++burst) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", burst " + std::to_string(burst));
    for (int i = 0; i < kBurst; ++i) Act();
    Settle();
    ASSERT_TRUE(program_->Running()) << "the program died; see " << Log("stickpose");
    std::string title;
    ASSERT_TRUE(WaitUntil([&] { return WellFormedTitle(title = Title()); }))
        << "title \"" << title << "\"";
    std::string why;
    ASSERT_TRUE(WaitUntil([&] { return PictureSane(why); })) << why;
    const long kb = ResidentKb();
    if (burst == settledBurst) settledKb = kb;
    peakKb = std::max(peakKb, kb);
  }
  const long lastKb = ResidentKb();
  const auto seconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count() / 1e3;
  // Idle: no input for a second, no CPU time worth a tick of the clock.
  std::this_thread::sleep_for(300ms);
  const long ticksBefore = CpuTicks();
  std::this_thread::sleep_for(1s);
  const long idleTicks = CpuTicks() - ticksBefore;
  std::printf(
      "%s: %d actions in %d bursts, %.1f s; resident %ld kB after burst %d, %ld kB "
      "at the end, peak %ld kB; %ld clock ticks in 1 s idle\n",
      GetParam().Name, bursts * kBurst, bursts, seconds, settledKb, settledBurst, lastKb, peakKb,
      idleTicks);
  // Flat: Qt's caches may still settle a little.
  EXPECT_LT(lastKb - settledKb, 8 * 1024) << "memory grew";
  EXPECT_LE(idleTicks, 1) << "busy while idle";
}

#ifdef STICKPOSE_OPENBOX
#define STICKPOSE_OPENBOX_SESSION Session{"Openbox", STICKPOSE_OPENBOX, false},
#else
#define STICKPOSE_OPENBOX_SESSION
#endif
#ifdef STICKPOSE_ICEWM
#define STICKPOSE_ICEWM_SESSION Session{"IceWM", STICKPOSE_ICEWM},
#else
#define STICKPOSE_ICEWM_SESSION
#endif

INSTANTIATE_TEST_SUITE_P(
    Desktops, HostileSession,
    ::testing::Values(STICKPOSE_OPENBOX_SESSION STICKPOSE_ICEWM_SESSION Session{"NoWindowManager",
                                                                                nullptr}),
    [](const ::testing::TestParamInfo<Session>& info) { return info.param.Name; });

}  // namespace
