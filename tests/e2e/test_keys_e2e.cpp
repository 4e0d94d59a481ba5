// Keys on other keyboard layouts, set on the X server with setxkbmap as a user's desktop does:
// shortcuts follow a layout's own Latin letters (German), and the keys' places where a layout has
// none (Russian); B held bends wherever B is on a US keyboard, whatever the layout prints there,
// and locks nothing. Keys are pressed by keycode, as a hand presses them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;

// Keycodes of the letter keys by their place on a US keyboard (evdev).
constexpr KeyCode kPlaceZ = 52, kPlaceY = 29, kPlaceC = 54, kPlaceV = 55, kPlaceB = 56,
                  kPlaceN = 57, kControl = 37, kShift = 50;

struct Layout {
  const char* Name;
  const char* Value;    // setxkbmap's layout
  const char* Variant;  // and variant, or ""
};

class KeysUnderX : public ProgramUnderX {
 protected:
  // Sets the server's layout. The server tells the program of the new keymap before any key
  // event that follows, so no wait is needed.
  void SetLayout(const Layout& layout) {
    std::string command =
        std::string(STICKPOSE_SETXKBMAP) + " -display " + display_ + " " + layout.Value;
    if (*layout.Variant != '\0') command += std::string(" -variant ") + layout.Variant;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  void Press(KeyCode key, bool down) {
    XTestFakeKeyEvent(dpy_, key, down ? True : False, CurrentTime);
    XSync(dpy_, False);
  }

  // Ctrl (and Shift) with the key in that place, with the pointer over the surface so that the
  // window has the keyboard.
  void Shortcut(KeyCode key, bool shift = false) {
    MoveTo(300, 20);
    Press(kControl, true);
    if (shift) Press(kShift, true);
    Press(key, true);
    Press(key, false);
    if (shift) Press(kShift, false);
    Press(kControl, false);
  }
};

struct ShortcutCase {
  Layout Keyboard;
  KeyCode Undo, Redo;  // the keys that print Z and Y, or that are in their places
};

void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.Keyboard.Name; }

class Shortcuts : public KeysUnderX, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(Shortcuts, FollowTheLayoutsLettersOrTheKeysPlaces) {
  const ShortcutCase& c = GetParam();
  SetLayout(c.Keyboard);
  const Expected moved[] = {{"chain root, moved", 30, 290, kOrange},
                            {"where the chain root was", 10, 310, kWhite}};
  const Expected back[] = {{"chain root, back", 10, 310, kOrange},
                           {"where it was moved to", 30, 290, kWhite}};
  Shortcut(kPlaceC);  // copies the start-up pose
  Drag(10, 310, 30, 290);
  ExpectPixels(moved);
  {
    SCOPED_TRACE("Ctrl+Z undoes");
    Shortcut(c.Undo);
    ExpectPixels(back);
  }
  {
    SCOPED_TRACE("Ctrl+Y redoes");
    Shortcut(c.Redo);
    ExpectPixels(moved);
  }
  {
    SCOPED_TRACE("Ctrl+Shift+Z redoes");
    Shortcut(c.Undo);
    ExpectPixels(back);
    Shortcut(c.Undo, /*shift=*/true);
    ExpectPixels(moved);
  }
  {
    SCOPED_TRACE("Ctrl+V pastes what Ctrl+C copied");
    Shortcut(kPlaceV);
    ExpectPixels(back);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Shortcuts,
    ::testing::Values(ShortcutCase{{"Us", "us", ""}, kPlaceZ, kPlaceY},
                      ShortcutCase{{"RussianAlone", "ru", ""}, kPlaceZ, kPlaceY},
                      ShortcutCase{{"GermanZAndYSwapped", "de", ""}, kPlaceY, kPlaceZ}),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) { return info.param.Keyboard.Name; });

// The chain's first joint dragged as in the other end-to-end tests: bent, it ends at (44, 276),
// turned at (47, 273).
struct BendKeyCase {
  Layout Keyboard;
  KeyCode Key;
  const char* Title;
  int JointX, JointY;
};

void PrintTo(const BendKeyCase& c, std::ostream* os) { *os << c.Keyboard.Name; }

class BendKey : public KeysUnderX, public ::testing::WithParamInterface<BendKeyCase> {};

TEST_P(BendKey, FollowsTheKeyInBsPlaceAndLocksNothing) {
  const BendKeyCase& c = GetParam();
  SetLayout(c.Keyboard);
  MoveTo(63, 310);
  Press(c.Key, true);
  Drag(63, 310, 40, 280);
  EXPECT_EQ(TitleAfterWaiting(c.Title), c.Title);
  Press(c.Key, false);
  const Expected after[] = {{"dragged joint", c.JointX, c.JointY, kRed},
                            {"where the joint was", 63, 310, kWhite}};
  ExpectPixels(after);
  EXPECT_FALSE(CapsLockLit());
  // Released, it bends no more: the next drag turns the segment and keeps its bend.
  Drag(c.JointX, c.JointY, 63, 250);
  std::string title;
  EXPECT_TRUE(WaitUntil([&] { return (title = Title()) != c.Title; })) << title;
  const std::string bend = std::string(c.Title).substr(std::string(c.Title).find(" , "));
  EXPECT_EQ(title.substr(title.find(" , ")), bend) << title;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BendKey,
    ::testing::Values(
        BendKeyCase{{"Us", "us", ""}, kPlaceB, "0 , -90", 44, 276},
        BendKeyCase{{"Russian", "ru", ""}, kPlaceB, "0 , -90", 44, 276},
        BendKeyCase{{"DvorakKeyThatTypesX", "us", "dvorak"}, kPlaceB, "0 , -90", 44, 276},
        BendKeyCase{{"DvorakKeyThatTypesB", "us", "dvorak"}, kPlaceN, "-45 , 0", 47, 273}),
    [](const ::testing::TestParamInfo<BendKeyCase>& info) { return info.param.Keyboard.Name; });

}  // namespace
