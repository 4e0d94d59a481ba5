// Pins and the mirror as a user does them, with real keys through the X server: a foot pinned
// with P stays on the floor while the root is dragged down, and M flips a pose made lopsided by
// hand, then Ctrl+Z puts it back. Each end state is left as a picture in the build tree.
#include <gtest/gtest.h>

#include <vector>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;

// The ring round a pinned handle, $00BBGGRR BE4600 on the screen.
constexpr Rgb kPinBlue = 0x0046BE;

class PinsE2e : public ProgramUnderX {
 protected:
  void Tap(KeySym sym) {
    Key(sym, true);
    Key(sym, false);
  }
  // The pointer to (x, y), waiting until the window has seen it get there: over a handle the
  // pointer is the open hand, elsewhere the arrow. A key pressed at once could otherwise act on
  // where the pointer was before. To a handle it goes by way of (300, 40), away from them all,
  // so that the shape changes on the way even from one handle to another.
  void Hover(int x, int y, bool overHandle) {
    if (arrow_.empty()) {
      // Before anything is dragged the pointer is over no handle: what it shows is the arrow.
      MoveTo(300, 40);
      ASSERT_TRUE(WaitUntil([&] { return !(arrow_ = CursorImage()).empty(); }));
    }
    MoveTo(300, 40);
    if (overHandle) {
      ASSERT_TRUE(WaitUntil([&] { return CursorImage() == arrow_; }));
    }
    MoveTo(x, y);
    ASSERT_TRUE(WaitUntil([&] { return (CursorImage() == arrow_) != overHandle; }))
        << "the pointer at (" << x << ", " << y << ")";
  }
  void Keep(const char* picture) {
    SavePpm(Grab(), std::string(STICKPOSE_E2E_OUTPUT_DIR) + "/" + picture);
  }

  std::vector<unsigned long> arrow_;
};

// The manikin's knees are bent outwards a little first: each foot dragged 8 pixels in towards the
// other, which turns each shin about its knee (at (143, 235) and (197, 235)) and puts the feet at
// (123, 302) and (217, 302). Their dots are 10 across, so a ring lies 8 pixels from the centre.
TEST_F(PinsE2e, APinnedFootStaysWhileTheRootIsDraggedDown) {
  Hover(300, 40, false);
  Drag(116, 299, 124, 299);
  Drag(224, 299, 216, 299);
  Hover(217, 302, true);
  Tap(XK_p);
  Hover(123, 302, true);
  Tap(XK_p);
  const Expected pinned[] = {
      {"the right foot's ring", 225, 302, kPinBlue},
      {"the left foot's ring", 115, 302, kPinBlue},
      {"the right foot", 217, 302, kRed},
  };
  ExpectPixels(pinned);

  Drag(170, 170, 172, 215);
  const Expected crouched[] = {
      {"the root, lower", 172, 215, kOrange}, {"the right foot, where it was", 217, 302, kRed},
      {"its ring", 225, 302, kPinBlue},       {"the left foot, where it was", 123, 302, kRed},
      {"its ring", 115, 302, kPinBlue},
  };
  ExpectPixels(crouched);
  Keep("pins-crouch.ppm");

  // Unpinned, the feet go with the root again.
  Tap(XK_p);  // the pointer is on the root: no handle P can pin, nothing happens
  Hover(123, 302, true);
  Tap(XK_p);
  Hover(217, 302, true);
  Tap(XK_p);
  Drag(172, 215, 172, 200);
  const Expected unpinned[] = {
      {"the right foot, 15 up", 217, 287, kRed},
      {"no ring where it was", 225, 302, kWhite},
      {"the root", 172, 200, kOrange},
  };
  ExpectPixels(unpinned);
}

// The right forearm is turned to point at (250, 120): the hand goes from (236, 167) to about
// (264, 121), 56 from the elbow at (208, 118). M over the torso flips the manikin about x = 170:
// that hand to (76, 121), the left hand from (104, 167) to (236, 167); the chain stays.
TEST_F(PinsE2e, MFlipsALopsidedPoseAboutTheRootAndCtrlZPutsItBack) {
  Hover(300, 40, false);
  Drag(236, 167, 250, 120);
  const Expected lopsided[] = {
      {"the right hand, raised", 264, 121, kRed},
      {"where it was", 236, 167, kWhite},
      {"the left hand", 104, 167, kRed},
  };
  ExpectPixels(lopsided);

  Hover(170, 170, true);  // the root, then straight onto the torso, off the handles
  MoveTo(170, 110);
  ASSERT_TRUE(WaitUntil([&] { return CursorImage() == arrow_; }));
  Tap(XK_m);
  const Expected flipped[] = {
      {"the raised hand, on the left", 76, 121, kRed},
      {"where it was", 264, 121, kWhite},
      {"the other hand, on the right", 236, 167, kRed},
      {"where it was", 104, 167, kWhite},
      {"the root", 170, 170, kOrange},
      {"the chain's first joint", 63, 310, kRed},
  };
  ExpectPixels(flipped);
  Keep("pins-mirror.ppm");

  Chord({XK_Control_L, XK_z});
  ExpectPixels(lopsided);
}

}  // namespace
