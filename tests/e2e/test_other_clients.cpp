// What another X client can do to the built program's windows, with no window manager and under
// one: destroy or unmap its warning box (what `xdotool windowclose` and `windowunmap` do), or
// resize its window to the largest size X allows. The program goes on, and takes no more memory
// than a bounded window needs. And what a window manager is asked to do to the window (maximise
// it, resize it, show another desktop): the window keeps its size, and its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;

struct WindowManagerCase {
  const char* Name;
  const char* Path;  // nullptr: none
  // Whether it iconifies a modal box on request; IceWM keeps such a box with its window.
  bool IconifiesBoxes = false;
};

void PrintTo(const WindowManagerCase& c, std::ostream* os) { *os << c.Name; }

const WindowManagerCase kWindowManagers[] = {
    {"NoWindowManager", nullptr},
#ifdef STICKPOSE_OPENBOX
    {"Openbox", STICKPOSE_OPENBOX, true},
#endif
#ifdef STICKPOSE_ICEWM
    {"IceWM", STICKPOSE_ICEWM, false},
#endif
};

std::string CaseName(const ::testing::TestParamInfo<WindowManagerCase>& info) {
  return info.param.Name;
}

class OtherClient : public ProgramUnderX, public ::testing::WithParamInterface<WindowManagerCase> {
 protected:
  const char* WindowManager() const override { return GetParam().Path; }

  // With the pointer over the surface, so that the window has the keyboard without a window
  // manager; with one, the window has it from the start.
  void CtrlV() {
    MoveTo(300, 20);
    Key(XK_Control_L, true);
    Key(XK_v, true);
    Key(XK_v, false);
    Key(XK_Control_L, false);
  }

  // The program's mapped top-level windows other than its main window.
  std::vector<Window> Boxes() {
    std::vector<Window> boxes = ProgramWindows();
    boxes.erase(std::remove(boxes.begin(), boxes.end(), win_), boxes.end());
    return boxes;
  }

  // The warning box that a paste from the empty clipboard shows.
  Window ShowBox() {
    CtrlV();
    std::vector<Window> boxes;
    EXPECT_TRUE(WaitUntil([&] { return (boxes = Boxes()).size() == 1; }))
        << boxes.size() << " boxes after Ctrl+V on an empty clipboard";
    return boxes.empty() ? 0 : boxes.front();
  }

  // Asks the window manager, if any, to close the main window as its close button does; without
  // one, asks the window itself, as a window manager would.
  void CloseAsTheWindowManagerDoes() {
    if (WindowManager() == nullptr) {
      CloseWindow();
      return;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = win_;
    e.xclient.message_type = XInternAtom(dpy_, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;  // from a pager or a task bar: the user's own request
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(dpy_, False);
  }

  // Waits until the window takes the mouse again: hovered, the handle at (x, y) shows the open
  // hand, which a window that a modal box blocks never shows.
  bool TakesTheMouse(const std::vector<unsigned long>& openHand, int x, int y) {
    return WaitUntil([&] {
      MoveTo(300, 20);
      MoveTo(x, y);
      return WaitUntil([&] { return CursorImage() == openHand; }, 100ms);
    });
  }
};

// Destroyed, the box counts as dismissed: the window takes the mouse again, shows a box again
// for the next paste, and its close ends the program.
TEST_P(OtherClient, DestroyingTheWarningBoxDismissesIt) {
  MoveTo(300, 20);
  ASSERT_TRUE(WaitUntil([&] { return !CursorImage().empty(); }));
  const std::vector<unsigned long> arrow = CursorImage();
  MoveTo(10, 310);
  std::vector<unsigned long> openHand;
  ASSERT_TRUE(WaitUntil([&] { return (openHand = CursorImage()) != arrow; }));

  const Window box = ShowBox();
  ASSERT_NE(box, 0u);
  XDestroyWindow(dpy_, box);
  XSync(dpy_, False);
  ASSERT_TRUE(TakesTheMouse(openHand, 10, 310)) << "the window is still blocked";

  Drag(10, 310, 30, 290);
  const Expected moved[] = {
      {"chain root, dragged after the box", 30, 290, kOrange},
      {"where the chain root was", 10, 310, kWhite},
  };
  ExpectPixels(moved);
  EXPECT_TRUE(Boxes().empty());

  // A second box is a window of its own, and goes as a user closes it.
  const Window second = ShowBox();
  ASSERT_NE(second, 0u);
  EXPECT_NE(second, box);
  Close(second);
  EXPECT_TRUE(WaitUntil([&] { return Boxes().empty(); })) << "the second box did not close";

  XDestroyWindow(dpy_, ShowBox());
  XSync(dpy_, False);
  ASSERT_TRUE(TakesTheMouse(openHand, 30, 290)) << "the window is still blocked";
  // The drag undone, nothing is unsaved and the close asks nothing.
  Chord({XK_Control_L, XK_z});
  ExpectPixels(kStartUp);
  expectRunning_ = false;
  CloseAsTheWindowManagerDoes();
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); })) << "the close was ignored";
  EXPECT_EQ(program_->ExitCode(), 0);
}

// Unmapped by another client (`xdotool windowunmap`), the box counts as dismissed as a destroyed
// one does; a window manager's iconify of it only puts it out of sight.
TEST_P(OtherClient, UnmappingTheWarningBoxDismissesItButAnIconifyDoesNot) {
  MoveTo(300, 20);
  ASSERT_TRUE(WaitUntil([&] { return !CursorImage().empty(); }));
  const std::vector<unsigned long> arrow = CursorImage();
  MoveTo(10, 310);
  std::vector<unsigned long> openHand;
  ASSERT_TRUE(WaitUntil([&] { return (openHand = CursorImage()) != arrow; }));

  const Window box = ShowBox();
  ASSERT_NE(box, 0u);
  XUnmapWindow(dpy_, box);
  XSync(dpy_, False);
  ASSERT_TRUE(TakesTheMouse(openHand, 10, 310)) << "the window is still blocked";
  EXPECT_TRUE(Boxes().empty());
  if (!GetParam().IconifiesBoxes) return;

  const Window second = ShowBox();
  ASSERT_NE(second, 0u);
  const Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
  const auto state = [&] {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(dpy_, second, wmState, 0, 2, False, wmState, &type, &format, &n, &left,
                           &data) == Success &&
        data != nullptr && n > 0) {
      value = reinterpret_cast<long*>(data)[0];
    }
    if (data != nullptr) XFree(data);
    return value;
  };
  constexpr long kIconic = 3, kNormal = 1;
  // Asked once the window manager manages the box, and again while it has not done it: a
  // request it gets before then, on a busy machine, it drops.
  ASSERT_TRUE(WaitUntil([&] { return state() == kNormal; })) << "the box was never managed";
  ASSERT_TRUE(WaitUntil([&] {
    XIconifyWindow(dpy_, second, DefaultScreen(dpy_));
    XSync(dpy_, False);
    return WaitUntil([&] { return state() == kIconic; }, 500ms);
  })) << "the box was not iconified";
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(state(), kIconic) << "the iconified box went";
  XMapWindow(dpy_, second);
  XSync(dpy_, False);
  EXPECT_TRUE(WaitUntil([&] { return state() == kNormal && Boxes().size() == 1; }))
      << "the box did not come back";
  Close(second);
  EXPECT_TRUE(WaitUntil([&] { return Boxes().empty(); })) << "the box did not close";
  ASSERT_TRUE(TakesTheMouse(openHand, 10, 310)) << "the window is still blocked";
}

// Resized to the largest size X allows (32767 x 32767), the window would need 4 GiB of backing
// store; it is resized back within the bound and goes on.
TEST_P(OtherClient, ResizingTheWindowHugeIsBounded) {
  constexpr int kLargest = 8192;
  // A window manager is told the bound and keeps to it.
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(dpy_, win_, &hints, &supplied));
  EXPECT_TRUE((hints.flags & PMaxSize) != 0 && hints.max_width <= kLargest &&
              hints.max_height <= kLargest)
      << "maximum size " << hints.max_width << " x " << hints.max_height;
  XResizeWindow(dpy_, win_, 32767, 32767);
  XSync(dpy_, False);
  XWindowAttributes a{};
  EXPECT_TRUE(WaitUntil([&] {
    return XGetWindowAttributes(dpy_, win_, &a) && a.width <= kLargest && a.height <= kLargest;
  })) << "the window stays "
      << a.width << " x " << a.height;
  // The server reads back only what lies on its screen, so the window is given its own size again
  // to show that it goes on as before.
  EXPECT_TRUE(program_->Running());
  XResizeWindow(dpy_, win_, 340, 340);
  XSync(dpy_, False);
  ExpectPixels(kStartUp);
  Drag(10, 310, 30, 290);
  const Expected moved[] = {{"chain root, dragged", 30, 290, kOrange}};
  ExpectPixels(moved);
  // A bounded window's backing store is 256 MiB at most; a 32767 x 32767 one is 4 GiB.
  EXPECT_LT(ResidentKb("VmHWM:"), 1024L * 1024) << "kB at the peak";
}

INSTANTIATE_TEST_SUITE_P(Windows, OtherClient, ::testing::ValuesIn(kWindowManagers), CaseName);

const WindowManagerCase kManagers[] = {
#ifdef STICKPOSE_OPENBOX
    {"Openbox", STICKPOSE_OPENBOX},
#endif
#ifdef STICKPOSE_ICEWM
    {"IceWM", STICKPOSE_ICEWM},
#endif
};

class ManagedWindow : public ProgramUnderX,
                      public ::testing::WithParamInterface<WindowManagerCase> {
 protected:
  const char* WindowManager() const override { return GetParam().Path; }

  // A request to the window manager about the program's window, as a pager or a task bar sends.
  void AskTheWindowManager(const char* message, std::initializer_list<long> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = win_;
    e.xclient.message_type = XInternAtom(dpy_, message, False);
    e.xclient.format = 32;
    int i = 0;
    for (const long d : data) e.xclient.data.l[i++] = d;
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(dpy_, False);
  }

  std::string Size() {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy_, win_, &a);
    return std::to_string(a.width) + " x " + std::to_string(a.height);
  }

  // The size the window settles at once the window manager and the program are done.
  std::string SizeOverASecond() {
    std::this_thread::sleep_for(500ms);
    std::string size;
    WaitUntil([&] { return (size = Size()) == "340 x 340"; }, 2s);
    return size;
  }
};

// The window is as large as the surface it shows: it tells the window manager so, and neither a
// maximise nor a resize asked of the window manager changes it.
TEST_P(ManagedWindow, IsAsLargeAsItsSurfaceWhateverTheWindowManagerIsAsked) {
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(dpy_, win_, &hints, &supplied));
  EXPECT_TRUE((hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0);
  EXPECT_EQ(std::to_string(hints.min_width) + " x " + std::to_string(hints.min_height),
            "340 x 340");
  EXPECT_EQ(std::to_string(hints.max_width) + " x " + std::to_string(hints.max_height),
            "340 x 340");
  ASSERT_EQ(Size(), "340 x 340");

  constexpr long kAdd = 1, kFromAPager = 2;
  AskTheWindowManager(
      "_NET_WM_STATE",
      {kAdd, static_cast<long>(XInternAtom(dpy_, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
       static_cast<long>(XInternAtom(dpy_, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), kFromAPager});
  EXPECT_EQ(SizeOverASecond(), "340 x 340") << "after a maximise";
  AskTheWindowManager(
      "_NET_WM_STATE",
      {kAdd, static_cast<long>(XInternAtom(dpy_, "_NET_WM_STATE_FULLSCREEN", False)), 0,
       kFromAPager});
  EXPECT_EQ(SizeOverASecond(), "340 x 340") << "after a change to full screen";
  // Width and height given (bits 10 and 11), from a pager (bits 12 and 13).
  AskTheWindowManager("_NET_MOVERESIZE_WINDOW",
                      {(1 << 10) | (1 << 11) | (kFromAPager << 12), 0, 0, 600, 500});
  EXPECT_EQ(SizeOverASecond(), "340 x 340") << "after a resize asked of the window manager";
  XResizeWindow(dpy_, win_, 640, 480);
  XSync(dpy_, False);
  EXPECT_EQ(SizeOverASecond(), "340 x 340") << "after a resize request of another client";
  ExpectPixels(kStartUp);
}

// Another desktop shown for a while takes the window and its box out of sight (IceWM unmaps
// them and leaves them in their normal state; Openbox, set to one desktop here, keeps them in
// sight): the box is not dismissed.
TEST_P(ManagedWindow, AnotherDesktopShownForAWhileLeavesTheBoxAsItWas) {
  MoveTo(300, 20);
  Key(XK_Control_L, true);
  Key(XK_v, true);
  Key(XK_v, false);
  Key(XK_Control_L, false);
  const auto boxes = [&] {
    std::vector<Window> all = ProgramWindows();
    std::erase(all, win_);
    return all;
  };
  std::vector<Window> shown;
  ASSERT_TRUE(WaitUntil([&] { return (shown = boxes()).size() == 1; })) << "no warning box";
  const auto showDesktop = [&](long desktop) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = DefaultRootWindow(dpy_);
    e.xclient.message_type = XInternAtom(dpy_, "_NET_CURRENT_DESKTOP", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = desktop;
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(dpy_, False);
  };
  showDesktop(1);
  std::this_thread::sleep_for(1s);
  showDesktop(0);
  EXPECT_TRUE(WaitUntil([&] { return boxes() == shown; })) << "the box did not come back";
  Close(shown.front());
  EXPECT_TRUE(WaitUntil([&] { return boxes().empty(); })) << "the box did not close";
}

INSTANTIATE_TEST_SUITE_P(Windows, ManagedWindow, ::testing::ValuesIn(kManagers), CaseName);

}  // namespace
