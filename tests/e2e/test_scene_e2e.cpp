// Scenes as a user makes them, with real keys and the real wheel through the X server: a figure
// duplicated, a manikin and a chain added at the pointer, figures removed, a chain scaled by the
// wheel, and each taken back by Ctrl+Z and brought back by Ctrl+Y. The title stays "Form1".
#include <gtest/gtest.h>

#include <vector>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;

class SceneE2e : public ProgramUnderX {
 protected:
  void Undo() { Chord({XK_Control_L, XK_z}); }
  void Redo() { Chord({XK_Control_L, XK_y}); }
  // One notch of the wheel: button 4 turns it away from the user, 5 towards.
  void Notch(unsigned button) {
    Button(button, true);
    Button(button, false);
  }
};

// The chain's copy lies 20 pixels right and down of it, drawn over it.
const Expected kDuplicated[] = {
    {"the copy's root", 30, 330, kOrange},
    {"the copy's first joint", 83, 330, kRed},
    {"the chain's root", 10, 310, kOrange},
};
const Expected kNoCopy[] = {
    {"where the copy's root was", 30, 330, kWhite},
    {"where its first joint was", 83, 330, kWhite},
};

TEST_F(SceneE2e, CtrlDDuplicatesTheFigureUnderThePointer) {
  MoveTo(100, 311);  // on the chain's stroke
  Chord({XK_Control_L, XK_d});
  ExpectPixels(kDuplicated);
  Undo();
  ExpectPixels(kNoCopy);
  ExpectPixels(kStartUp);
  Redo();
  ExpectPixels(kDuplicated);
  EXPECT_EQ(Title(), "Form1");
}

// A manikin's root and its left hand (65.6 pixels left of the root, 3.5 up), a chain's root and
// its first joint, at the pointer.
const Expected kAdded[] = {
    {"the new manikin's root", 280, 60, kOrange},
    {"its left hand", 214, 57, kRed},
    {"the new chain's root", 40, 130, kOrange},
    {"its first joint", 93, 130, kRed},
};
const Expected kNoneAdded[] = {
    {"where the manikin's root was", 280, 60, kWhite},
    {"where its hand was", 214, 57, kWhite},
    {"where the chain's root was", 40, 130, kWhite},
    {"where its joint was", 93, 130, kWhite},
};

TEST_F(SceneE2e, CtrlNAddsAManikinAndCtrlShiftNAChainAtThePointer) {
  MoveTo(280, 60);
  ASSERT_TRUE(WaitUntil([&] { return !CursorImage().empty(); }));
  const std::vector<unsigned long> arrow = CursorImage();
  MoveTo(170, 170);  // the manikin's root: the open hand
  ASSERT_TRUE(WaitUntil([&] { return CursorImage() != arrow; }));
  const std::vector<unsigned long> openHand = CursorImage();
  MoveTo(280, 60);
  ASSERT_TRUE(WaitUntil([&] { return CursorImage() == arrow; }));
  Chord({XK_Control_L, XK_n});
  EXPECT_TRUE(WaitUntil([&] { return CursorImage() == openHand; }))
      << "the new manikin's root came under the pointer: the open hand, without a move";
  MoveTo(40, 130);
  Chord({XK_Control_R, XK_Shift_L, XK_n});
  ExpectPixels(kAdded);
  Undo();
  const Expected chainGone[] = {{"the chain undone", 40, 130, kWhite},
                                {"the manikin kept", 280, 60, kOrange}};
  ExpectPixels(chainGone);
  Undo();
  ExpectPixels(kNoneAdded);
  ExpectPixels(kStartUp);
  Redo();
  Redo();
  ExpectPixels(kAdded);
  EXPECT_EQ(Title(), "Form1");
}

const Expected kBothGone[] = {
    {"where the manikin's root was", 170, 170, kWhite},
    {"where its torso was", 170, 120, kWhite},
    {"where the chain's root was", 10, 310, kWhite},
    {"where its first joint was", 63, 310, kWhite},
};

TEST_F(SceneE2e, DeleteAndBackSpaceRemoveTheFigureUnderThePointer) {
  MoveTo(175, 120);  // on the torso
  Chord({XK_Delete});
  const Expected manikinGone[] = {{"the manikin's root", 170, 170, kWhite},
                                  {"the chain's root", 10, 310, kOrange}};
  ExpectPixels(manikinGone);
  MoveTo(100, 311);
  Chord({XK_BackSpace});
  ExpectPixels(kBothGone);
  Undo();
  Undo();
  ExpectPixels(kStartUp);
  Redo();
  Redo();
  ExpectPixels(kBothGone);
  EXPECT_EQ(Title(), "Form1");
}

// Each notch scales the chain by 2^(1/4) about its root: its first joint, 53 pixels from the root
// at scale 1, goes to 63.0 pixels after one notch away from the user and to 75.0 after two, and to
// 44.6 after one towards the user. Two notches in a row are one step.
TEST_F(SceneE2e, TheWheelScalesTheFigureUnderThePointer) {
  MoveTo(20, 310);  // on the chain's first link, at any scale
  Notch(4);
  Notch(4);
  const Expected larger[] = {{"the first joint, two notches out", 85, 310, kRed},
                             {"the root stays", 10, 310, kOrange}};
  ExpectPixels(larger);
  Undo();
  ExpectPixels(kStartUp);
  Redo();
  ExpectPixels(larger);
  Undo();
  Notch(5);
  const Expected smaller[] = {{"the first joint, a notch in", 55, 310, kRed},
                              {"the root stays", 10, 310, kOrange}};
  ExpectPixels(smaller);
  Undo();
  ExpectPixels(kStartUp);
  EXPECT_EQ(Title(), "Form1");
}

}  // namespace
