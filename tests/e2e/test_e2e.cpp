// The built program as a user meets it, through the X server: start-up, turning, bending, root
// drags and drags that leave the window, keys that change while another window has the keyboard,
// losing the window mid-drag and its end. Without a window manager the program's top-level window
// is its client area, and the keyboard follows the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;

TEST_F(ProgramUnderX, StartsWithBothFiguresAndTheTitleForm1) {
  EXPECT_EQ(TitleAfterWaiting("Form1"), "Form1");
  ExpectPixels(kStartUp);
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(dpy_, win_, &a));
  EXPECT_EQ(a.width, 340);
  EXPECT_EQ(a.height, 340);
  // Centred on the 1024 x 768 screen; a pixel either way is rounding of the centre.
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(dpy_, win_, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
  EXPECT_NEAR(x, (1024 - 340) / 2, 1);
  EXPECT_NEAR(y, (768 - 340) / 2, 1);
}

// The window icon reaches the window manager from the PNGs compiled into the program, one image
// per size (_NET_WM_ICON: width, height, then that many pixels, for each image).
TEST_F(ProgramUnderX, CarriesItsIconAtEverySize) {
  std::vector<unsigned long> icon;
  WaitUntil([&] {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    icon.clear();
    if (XGetWindowProperty(dpy_, win_, XInternAtom(dpy_, "_NET_WM_ICON", False), 0, 1L << 20, False,
                           XA_CARDINAL, &type, &format, &n, &left, &data) == Success &&
        data != nullptr && format == 32) {
      const auto* words = reinterpret_cast<const unsigned long*>(data);
      icon.assign(words, words + n);
    }
    if (data != nullptr) XFree(data);
    return !icon.empty();
  });
  std::vector<std::string> sizes;
  for (std::size_t i = 0; i + 2 <= icon.size(); i += 2 + icon[i] * icon[i + 1]) {
    sizes.push_back(std::to_string(icon[i]) + "x" + std::to_string(icon[i + 1]));
  }
  for (const char* wanted :
       {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), wanted), sizes.end()) << wanted;
  }
}

// The chain's first joint dragged from (63, 310) to (40, 280): 45 degrees up and left of its
// root at (10, 310). Turning puts the joint on that ray at the segment's length, 53, from the
// root: (47.48, 272.52). Bending keeps direction 0 at the root and curves the segment through a
// quarter turn; its end lands on the same ray at 53 sin 45 / (pi / 4) = 47.72 from the root,
// (43.74, 276.26). Either way the rest of the chain goes with it and (63, 310) is left white.
enum class Caps { Untouched, HeldDuringDrag, LitButReleased };

struct JointDragCase {
  const char* Name;
  Caps CapsLockKey;
  const char* Title;
  int JointX, JointY;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const JointDragCase& c, std::ostream* os) { *os << c.Name; }

class JointDrag : public ProgramUnderX, public ::testing::WithParamInterface<JointDragCase> {};

TEST_P(JointDrag, MovesTheJointAndShowsTheReadout) {
  const JointDragCase& c = GetParam();
  // The pointer goes over the window first: without a window manager the keyboard follows it.
  MoveTo(63, 310);
  if (c.CapsLockKey == Caps::LitButReleased) {
    CapsLock(true);
    CapsLock(false);
    ASSERT_TRUE(WaitUntil([&] { return CapsLockLit(); })) << "Caps Lock did not light";
  }
  if (c.CapsLockKey == Caps::HeldDuringDrag) CapsLock(true);
  Drag(63, 310, 40, 280);
  if (c.CapsLockKey == Caps::HeldDuringDrag) CapsLock(false);

  EXPECT_EQ(TitleAfterWaiting(c.Title), c.Title);
  const Expected after[] = {
      {"dragged joint", c.JointX, c.JointY, kRed},
      {"where the joint was", 63, 310, kWhite},
      {"chain root, unmoved", 10, 310, kOrange},
      {"manikin root, unmoved", 170, 170, kOrange},
  };
  ExpectPixels(after);

  // Whatever the case, the light goes off again: a later drag must not inherit it.
  if (CapsLockLit()) {
    CapsLock(true);
    CapsLock(false);
    EXPECT_TRUE(WaitUntil([&] { return !CapsLockLit(); }));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chain, JointDrag,
    ::testing::Values(
        JointDragCase{"Turns", Caps::Untouched, "-45 , 0", 47, 273},
        JointDragCase{"BendsWithCapsLockHeld", Caps::HeldDuringDrag, "0 , -90", 44, 276},
        JointDragCase{"TurnsWithCapsLockLitButReleased", Caps::LitButReleased, "-45 , 0", 47, 273}),
    [](const ::testing::TestParamInfo<JointDragCase>& info) { return info.param.Name; });

TEST_F(ProgramUnderX, RootDragMovesTheWholeFigureAndLeavesTheTitle) {
  Drag(10, 310, 30, 290);
  const Expected after[] = {
      {"chain root", 30, 290, kOrange},
      {"chain joint 1", 83, 290, kRed},
      {"old chain root", 10, 310, kWhite},
      {"old chain joint 1", 63, 310, kWhite},
      {"manikin root, unmoved", 170, 170, kOrange},
  };
  ExpectPixels(after);
  EXPECT_EQ(Title(), "Form1");
}

// A second press soon after a click, where the first was, is what the X server and Qt call a
// double click; it takes the handle like any other press.
struct QuickPressCase {
  const char* Name;
  struct {
    int X, Y;
  } Handle, To;  // clicked and then pressed again, and dragged by that press to To
  const char* Title;
  Expected After[2];
};

void PrintTo(const QuickPressCase& c, std::ostream* os) { *os << c.Name; }

class QuickSecondPress : public ProgramUnderX,
                         public ::testing::WithParamInterface<QuickPressCase> {};

TEST_P(QuickSecondPress, TakesTheHandle) {
  const QuickPressCase& c = GetParam();
  MoveTo(c.Handle.X, c.Handle.Y);
  Button(1, true);
  Button(1, false);
  std::this_thread::sleep_for(150ms);
  Drag(c.Handle.X, c.Handle.Y, c.To.X, c.To.Y);
  EXPECT_EQ(TitleAfterWaiting(c.Title), c.Title);
  ExpectPixels(c.After);
}

// clang-format off
const QuickPressCase kQuickPresses[] = {
    {"Joint", {63, 310}, {40, 280}, "-45 , 0",
     {{"dragged joint", 47, 273, kRed}, {"where the joint was", 63, 310, kWhite}}},
    {"Root", {10, 310}, {30, 290}, "Form1",
     {{"chain root", 30, 290, kOrange}, {"old chain root", 10, 310, kWhite}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Chain, QuickSecondPress, ::testing::ValuesIn(kQuickPresses),
                         [](const ::testing::TestParamInfo<QuickPressCase>& info) {
                           return info.param.Name;
                         });

// X grabs the pointer for whichever button went down, so the drag goes on outside the window
// with coordinates below 0. The drag ends at (-60, 240), 45 degrees up and left of the chain's
// root, a direction that no pointer position inside the window on the way gives; the whole chain
// but its root is then out of sight.
TEST_F(ProgramUnderX, RightButtonDragGoesOnOutsideTheWindow) {
  Drag(63, 310, -60, 240, /*button=*/3);
  EXPECT_EQ(TitleAfterWaiting("-135 , 0"), "-135 , 0");
  const Expected after[] = {
      {"where joint 1 was", 63, 310, kWhite},
      {"where joint 2 was", 116, 310, kWhite},
      {"chain root", 10, 310, kOrange},
  };
  ExpectPixels(after);
}

// Key events reach only the window that has the keyboard. Each case changes a bend key (Caps Lock
// or B) while the program's window does not have it, then drags the chain's first joint as above:
// the drag must follow the key as it physically is.
enum class Elsewhere { ReleasedAfterPressingHere, PressedBeforeComingHere };

struct KeyElsewhereCase {
  const char* Name;
  const char* WindowManager;  // nullptr: none
  KeySym BendKey;
  Elsewhere What;
  const char* Title;
};

void PrintTo(const KeyElsewhereCase& c, std::ostream* os) { *os << c.Name; }

class BendKeyElsewhere : public ProgramUnderX,
                         public ::testing::WithParamInterface<KeyElsewhereCase> {
 protected:
  const char* WindowManager() const override { return GetParam().WindowManager; }

  // Takes the keyboard from the program's window: without a window manager by moving the pointer
  // out of it, with one by focusing another window.
  void Leave() {
    if (GetParam().WindowManager == nullptr) {
      MoveTo(500, 170);
    } else {
      Focus(OtherWindow());
    }
  }
  void Return() {
    MoveTo(63, 310);
    if (GetParam().WindowManager != nullptr) Focus(win_);
  }
};

TEST_P(BendKeyElsewhere, DragFollowsThePhysicalKey) {
  const KeyElsewhereCase& c = GetParam();
  if (c.WindowManager != nullptr) OtherWindow();  // mapped up front: no new window mid-case
  Return();
  if (c.What == Elsewhere::ReleasedAfterPressingHere) {
    Key(c.BendKey, true);
    Leave();
    Key(c.BendKey, false);
    // Back within a few milliseconds, before a focus change has settled.
    Return();
  } else {
    Leave();
    Key(c.BendKey, true);
    Return();
  }
  // The program reads the key as it is when it handles the moves, which may be a little after
  // they were made: the key stays as it is until the drag has shown, as under a hand.
  MoveTo(63, 310);
  Button(1, true);
  for (int i = 1; i <= 4; ++i) MoveTo(63 - 23 * i / 4, 310 - 30 * i / 4);
  EXPECT_EQ(TitleAfterWaiting(c.Title), c.Title);
  Button(1, false);
  if (c.What == Elsewhere::PressedBeforeComingHere) Key(c.BendKey, false);
}

constexpr Elsewhere kReleased = Elsewhere::ReleasedAfterPressingHere;
constexpr Elsewhere kPressed = Elsewhere::PressedBeforeComingHere;

// clang-format off
const KeyElsewhereCase kKeysElsewhere[] = {
    {"CapsLockReleasedOutsideTurns", nullptr, XK_Caps_Lock, kReleased, "-45 , 0"},
    {"CapsLockPressedOutsideBends",  nullptr, XK_Caps_Lock, kPressed,  "0 , -90"},
    {"BReleasedOutsideTurns",        nullptr, XK_b,         kReleased, "-45 , 0"},
    {"BPressedOutsideBends",         nullptr, XK_b,         kPressed,  "0 , -90"},
#ifdef STICKPOSE_OPENBOX
    {"CapsLockReleasedOutsideTurnsUnderOpenbox", STICKPOSE_OPENBOX, XK_Caps_Lock, kReleased, "-45 , 0"},
    {"CapsLockPressedOutsideBendsUnderOpenbox",  STICKPOSE_OPENBOX, XK_Caps_Lock, kPressed,  "0 , -90"},
    {"BReleasedOutsideTurnsUnderOpenbox",        STICKPOSE_OPENBOX, XK_b,         kReleased, "-45 , 0"},
    {"BPressedOutsideBendsUnderOpenbox",         STICKPOSE_OPENBOX, XK_b,         kPressed,  "0 , -90"},
#endif
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Chain, BendKeyElsewhere, ::testing::ValuesIn(kKeysElsewhere),
                         [](const ::testing::TestParamInfo<KeyElsewhereCase>& info) {
                           return info.param.Name;
                         });

// Unmapped mid-drag, the window loses the pointer grab and never sees the release: the drag ends
// there, and once the window is back the pointer over an empty spot is the arrow again.
TEST_F(ProgramUnderX, UnmappedMidDragLetsGo) {
  MoveTo(300, 100);
  ASSERT_TRUE(WaitUntil([&] { return !CursorImage().empty(); }));
  const std::vector<unsigned long> arrow = CursorImage();
  MoveTo(63, 310);
  Button(1, true);
  MoveTo(55, 300);
  ASSERT_TRUE(WaitUntil([&] { return CursorImage() != arrow && Title() != "Form1"; }))
      << "the drag did not start";
  const std::vector<unsigned long> closedHand = CursorImage();
  XUnmapWindow(dpy_, win_);
  XSync(dpy_, False);
  Button(1, false);
  XMapWindow(dpy_, win_);
  XSync(dpy_, False);
  ASSERT_TRUE(WaitUntil([&] { return Grab().At(5, 5) == kWhite; })) << "not mapped again";
  MoveTo(300, 100);
  MoveTo(301, 100);
  EXPECT_TRUE(WaitUntil([&] { return CursorImage() == arrow; }))
      << (CursorImage() == closedHand ? "still the closed hand" : "neither arrow nor closed hand");
  // And a move with no button held drags nothing.
  const std::string title = Title();
  MoveTo(40, 280);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Title(), title);
}

// Resized by another client while unmapped, the window is shown again from Qt's backing store,
// whose new part nobody was asked to paint: the program paints it when the window is shown.
TEST_F(ProgramUnderX, ResizedWhileUnmappedIsPaintedWhenShownAgain) {
  const auto settled = [&] {
    XSync(dpy_, False);
    std::this_thread::sleep_for(150ms);
  };
  XResizeWindow(dpy_, win_, 340, 142);
  settled();
  XUnmapWindow(dpy_, win_);
  settled();
  XResizeWindow(dpy_, win_, 340, 340);
  settled();
  XMapRaised(dpy_, win_);
  settled();
  EXPECT_TRUE(WaitUntil([&] { return Grab().At(10, 310) == kOrange; }))
      << "the chain's root, below the old height, is not painted";
  const Expected after[] = {
      {"the chain's first joint", 63, 310, kRed},
      {"the surface below the old height", 300, 250, kWhite},
  };
  ExpectPixels(after);
}

// Destroyed by another client (what `xdotool windowclose` does), the window takes the program
// with it, and that is no error.
TEST_F(ProgramUnderX, WindowDestroyedByAnotherClientEndsTheProgram) {
  expectRunning_ = false;
  XDestroyWindow(dpy_, win_);
  XSync(dpy_, False);
  const auto destroyed = Clock::now();
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); }, 1s)) << "still running after 1 s";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - destroyed);
  std::printf("ended %lld ms after the window was destroyed\n",
              static_cast<long long>(took.count()));
  WaitUntil([&] { return !program_->Running(); });
  EXPECT_EQ(program_->ExitCode(), 0);
}

TEST_F(ProgramUnderX, ClosingTheWindowEndsTheProgramWithCodeZero) {
  expectRunning_ = false;
  CloseWindow();
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); }));
  EXPECT_EQ(program_->ExitCode(), 0);
}

// With no window manager there is no close button: the keys are the way out. Ctrl+Q and Ctrl+W
// end the program as the close button does; held with the mouse button, they wait for it.
class CloseKey : public ProgramUnderX, public ::testing::WithParamInterface<KeySym> {};

TEST_P(CloseKey, EndsTheProgramWithCodeZeroOnceTheMouseLetsGo) {
  expectRunning_ = false;
  MoveTo(63, 310);
  Button(1, true);
  Key(XK_Control_L, true);
  Key(GetParam(), true);
  Key(GetParam(), false);
  Key(XK_Control_L, false);
  MoveTo(40, 280);
  EXPECT_EQ(TitleAfterWaiting("-45 , 0"), "-45 , 0") << "the drag went on";
  ASSERT_TRUE(program_->Running());
  Button(1, false);
  // The drag undone, nothing is unsaved and closing asks nothing.
  Chord({XK_Control_L, XK_z});
  EXPECT_EQ(TitleAfterWaiting("Form1"), "Form1");

  Key(XK_Control_L, true);
  Key(GetParam(), true);
  Key(GetParam(), false);
  Key(XK_Control_L, false);
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); }));
  EXPECT_EQ(program_->ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, CloseKey, ::testing::Values(XK_q, XK_w),
                         [](const ::testing::TestParamInfo<KeySym>& info) {
                           return info.param == XK_q ? "CtrlQ" : "CtrlW";
                         });

}  // namespace
