// What another X client can do to the built program's windows, with no window manager and under
// one: destroy its warning box (what `xdotool windowclose` does), or resize its window to the
// largest size X allows. The program goes on, and takes no more memory than a bounded window
// needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;

struct WindowManagerCase {
  const char* Name;
  const char* Path;  // nullptr: none
};

void PrintTo(const WindowManagerCase& c, std::ostream* os) { *os << c.Name; }

const WindowManagerCase kWindowManagers[] = {
    {"NoWindowManager", nullptr},
#ifdef STICKPOSE_OPENBOX
    {"Openbox", STICKPOSE_OPENBOX},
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

}  // namespace
