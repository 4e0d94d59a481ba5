// Undo, redo and cancel as a user meets them, with real key events through the X server: the
// handles go back to their old pixels and forward to the new ones, and Esc in the middle of a drag
// puts the pose back while the button is still down. The title goes back and forth with the pose.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;

// The chain's first joint, turned from (63, 310) towards (40, 280), lands on (47.48, 272.52).
const Expected kTurned[] = {
    {"turned joint", 47, 273, kRed},
    {"where the joint was", 63, 310, kWhite},
    {"chain root", 10, 310, kOrange},
};
const Expected kNotTurned[] = {
    {"joint back in place", 63, 310, kRed},
    {"where the turned joint was", 47, 273, kWhite},
    {"chain root", 10, 310, kOrange},
};

class Undo : public ProgramUnderX {
 protected:
  // Long enough for a redraw that should not happen to have shown.
  static void Linger() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
};

TEST_F(Undo, CtrlZPutsTheHandlesBackAndCtrlShiftZOrCtrlYForward) {
  Drag(63, 310, 40, 280);
  ExpectPixels(kTurned);
  ASSERT_EQ(TitleAfterWaiting("-45 , 0"), "-45 , 0");

  Chord({XK_Control_L, XK_z});
  ExpectPixels(kNotTurned);
  ExpectPixels(kStartUp);
  EXPECT_EQ(TitleAfterWaiting("Form1"), "Form1") << "undone, the drag's readout goes too";
  // The other Ctrl key, with Shift: redo.
  Chord({XK_Control_R, XK_Shift_L, XK_z});
  ExpectPixels(kTurned);
  EXPECT_EQ(TitleAfterWaiting("-45 , 0"), "-45 , 0") << "redone, it comes back";
  Chord({XK_Control_R, XK_z});
  ExpectPixels(kNotTurned);
  Chord({XK_Control_L, XK_y});
  ExpectPixels(kTurned);
  // Nothing left to redo.
  Chord({XK_Control_L, XK_y});
  Linger();
  ExpectPixels(kTurned);
  EXPECT_EQ(Title(), "-45 , 0") << "the readout of the step redone last";
}

TEST_F(Undo, EscMidDragPutsThePoseBackWhileTheButtonIsDown) {
  MoveTo(63, 310);
  Button(1, true);
  for (int i = 1; i <= 4; ++i) MoveTo(63 - 23 * i / 4, 310 - 30 * i / 4);
  ExpectPixels(kTurned);

  Key(XK_Escape, true);
  Key(XK_Escape, false);
  ExpectPixels(kStartUp);
  EXPECT_EQ(TitleAfterWaiting("Form1"), "Form1") << "the title of the press";
  // Let go: the moves that follow, until the button is pressed again, drag nothing.
  MoveTo(20, 250);
  MoveTo(90, 330);
  Linger();
  ExpectPixels(kStartUp);
  Button(1, false);
  // Cancelled, the drag is no step: there is nothing to undo.
  Chord({XK_Control_L, XK_z});
  Linger();
  ExpectPixels(kStartUp);
  EXPECT_EQ(Title(), "Form1");
}

}  // namespace
