// Reaching as a user does it: Ctrl held with a real key event while the chain's end is dragged.
#include <gtest/gtest.h>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;

// The chain's last two links lie in line from (222, 310) over the joint (275, 310) to the end
// (328, 310). With Ctrl held the end is dragged to (275, 257), 53 right of and 53 above the links'
// start: the end stays under the pointer and the joint goes clockwise, the side taken when in
// line, straight up to (222, 257); the last link then points right, not bent.
TEST_F(ProgramUnderX, WithCtrlHeldTheChainsEndFollowsThePointerAndItsJointComesAlong) {
  MoveTo(328, 310);
  Key(XK_Control_L, true);
  Drag(328, 310, 275, 257);
  Key(XK_Control_L, false);

  EXPECT_EQ(TitleAfterWaiting("0 , 0"), "0 , 0");
  const Expected after[] = {
      {"the held handle, under the pointer", 275, 257, kRed},
      {"the joint, above the links' start", 222, 257, kRed},
      {"where the end was", 328, 310, kWhite},
      {"where the joint was", 275, 310, kWhite},
      {"the chain's root", 10, 310, kOrange},
  };
  ExpectPixels(after);
}

}  // namespace
