// The program's window on the backend with no display: the same TForm1 the program shows, driven
// through its own events. What the Qt-side tests cannot see well is pinned here: the order in which
// a move redraws, how often the surface is shown, and the held state of keys under repeats.
#include <gtest/gtest.h>

#include "ForgetsFigureTypes.h"
#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "Keyboard.h"
#include "RecordingCanvas.h"
#include "Unit1.h"

namespace {


class HeadlessWindow : public ForgetsFigureTypes<> {
 protected:

  TRecordingCanvas& Recording() {
    return *dynamic_cast<TRecordingCanvas*>(program.Image().Canvas());
  }

  THeadlessProgram program;
};

TEST_F(HeadlessWindow, StartsIdleWithTheTitleForm1AndA340By340Surface) {
  TForm1& form = program.Form();
  EXPECT_EQ(form.Grip, GripNone);
  EXPECT_EQ(form.Caption(), "Form1");
  EXPECT_EQ(program.Window().Title(), "Form1");
  EXPECT_TRUE(program.Window().Shown());
  EXPECT_EQ(form.Position, poScreenCenter);
  EXPECT_EQ(program.Window().ClientWidth(), 340);
  EXPECT_EQ(program.Window().ClientHeight(), 340);
  EXPECT_EQ(program.Image().Bounds(), Rect(0, 0, 340, 340));
  EXPECT_EQ(Form1, &form);
  EXPECT_EQ(MainForm(), &form);
}

// Clear, then for figure 0 and then figure 1 its segments and then its handles: figure 1 and its
// handles lie over figure 0 and its handles.
TEST_F(HeadlessWindow, AMoveRedrawsEachFigureWithItsHandlesInOrder) {
  struct Case {
    const char* name;
    int pressX, pressY;
    int moveX, moveY;
  };
  const Case cases[] = {
      {"a joint of the chain", 63, 310, 40, 280},
      {"the manikin's root", 170, 170, 180, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.Image().Press(c.pressX, c.pressY);
    Recording().Calls.clear();
    TRecordingCanvas expected;
    expected.Pen = Recording().Pen;  // as the last redraw left it
    program.Image().Move(c.moveX, c.moveY);
    program.Image().Release(c.moveX, c.moveY);

    expected.FillRect(Rect(0, 0, 340, 340));
    for (const TFigure& f : program.Form().Figures) {
      f.Draw(expected, 1.0f);
      f.DrawHandles(expected, clRed, RootColor);
    }
    EXPECT_EQ(Recording().Calls, expected.Calls);
  }
}

// The surface is shown once per move while something is held, and not at all otherwise.
TEST_F(HeadlessWindow, ShowsTheSurfaceOncePerMoveWhileSomethingIsHeld) {
  TNullImagePeer& image = program.Image();
  const int atStart = image.Paints();
  image.Move(63, 310);  // nothing held, no button
  image.Press(300, 30);
  image.Move(250, 40);  // a button, but no handle under the press
  image.Release(250, 40);
  EXPECT_EQ(image.Paints(), atStart);
  EXPECT_EQ(image.Cursor(), crArrow);

  image.Press(63, 310);
  EXPECT_EQ(image.Cursor(), crClosedHand);
  EXPECT_EQ(image.Paints(), atStart) << "a press draws nothing";
  for (int i = 1; i <= 3; ++i) {
    image.Move(40, 280);  // the same place again still redraws
    EXPECT_EQ(image.Paints(), atStart + i);
  }
  image.Release(47, 273);
  EXPECT_EQ(image.Paints(), atStart + 3);
  EXPECT_EQ(image.Cursor(), crOpenHand) << "the joint, on (47.48, 272.52), is under the pointer";
  EXPECT_EQ(program.Form().Caption(), "-45 , 0");
}

// X11 repeats a held key as release-press pairs: a repeat changes no held state either way.
TEST_F(HeadlessWindow, KeyRepeatsLeaveTheHeldStateAsItIs) {
  TNullFormPeer& window = program.Window();
  struct Step {
    const char* name;
    bool press;
    bool repeat;
    bool heldAfter;
  };
  const Step steps[] = {
      {"a repeat of a key that is up", true, true, false},
      {"the press", true, false, true},
      {"a repeated release", false, true, true},
      {"a repeated press", true, true, true},
      {"the release", false, false, false},
      {"a repeated release of a key that is up", false, true, false},
  };
  struct Key {
    int pressed, held;
  };
  for (const Key key : {Key{VK_CAPITAL, VK_CAPITAL}, Key{VK_SHIFT, VK_SHIFT},
                        Key{VK_CONTROL, VK_CONTROL}, Key{'B', VK_B_PLACE}}) {
    for (const Step& s : steps) {
      SCOPED_TRACE(std::to_string(key.pressed) + ": " + s.name);
      if (s.press) {
        window.KeyPress(key.pressed, 0, s.repeat);
      } else {
        window.KeyRelease(key.pressed, 0, s.repeat);
      }
      EXPECT_EQ(KeyHeld(key.held), s.heldAfter);
    }
  }
}

// B held bends as Caps Lock does, by the key's place: on a layout that prints another letter
// there, that letter bends, and B pressed elsewhere turns. Typed alone it does nothing else.
TEST(BendKey, TheKeyInBsPlaceBendsWhateverTheLayoutPrintsOnIt) {
  struct Case {
    const char* name;
    int key, usLetter;
    const char* readout;
  };
  const Case cases[] = {
      {"B on a US layout", 'B', TNullFormPeer::kUsLayout, "0 , -90"},
      {"X in B's place (Dvorak)", 'X', 'B', "0 , -90"},
      {"a letter without a key code in B's place", 0, 'B', "0 , -90"},
      {"B in N's place (Dvorak)", 'B', 'N', "-45 , 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THeadlessProgram program;
    TNullFormPeer& window = program.Window();
    TNullImagePeer& image = program.Image();
    const std::vector<TRealPoint> pose = program.Form().Figures[1].Points;
    const int paints = image.Paints();
    window.KeyPress(c.key, 0, false, c.usLetter);
    window.KeyRelease(c.key, 0, false, c.usLetter);
    EXPECT_EQ(program.Form().Caption(), "Form1");
    EXPECT_EQ(program.Form().Figures[1].Points, pose);
    EXPECT_EQ(image.Paints(), paints);
    EXPECT_EQ(program.Clipboard().Assignments(), 0);
    EXPECT_TRUE(program.Warnings().empty());

    window.KeyPress(c.key, 0, false, c.usLetter);
    image.Press(63, 310);
    image.Move(40, 280);
    image.Release(40, 280);
    window.KeyRelease(c.key, 0, false, c.usLetter);
    EXPECT_EQ(program.Form().Caption(), c.readout);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 0) << "neither held nor lit";
  }
  FigureTypes.clear();
}

// A Caps Lock held over the window bends; losing the keyboard lets go of it, so the next drag
// turns. B is let go of as well.
TEST_F(HeadlessWindow, KeysHeldWhenTheWindowLosesTheKeyboardAreReleased) {
  TNullFormPeer& window = program.Window();
  TNullImagePeer& image = program.Image();
  window.KeyPress('B');
  window.KeyPress(VK_CAPITAL);
  window.KeyPress(VK_SHIFT, ssShift);
  image.Press(63, 310, mbLeft, ssShift);
  image.Move(40, 280, ssShift);
  image.Release(40, 280, mbLeft, ssShift);
  EXPECT_EQ(program.Form().Caption(), "0 , -90");

  window.LoseFocus();
  EXPECT_FALSE(KeyHeld(VK_CAPITAL));
  EXPECT_FALSE(KeyHeld(VK_B_PLACE));
  EXPECT_FALSE(KeyHeld(VK_SHIFT));
  image.Press(44, 276);  // the bent joint's end
  image.Move(70, 310);
  image.Release(70, 310);
  EXPECT_EQ(program.Form().Caption(), "45 , -90") << "the arc turned and kept its bend";
}

// Ctrl+Q and Ctrl+W close the window, whatever Caps Lock says. With another modifier they are
// other keys, and while a handle is held they wait like every command key: the drag goes on.
TEST_F(HeadlessWindow, CtrlQAndCtrlWCloseTheWindowUnlessAHandleIsHeld) {
  struct Case {
    const char* name;
    int key;
    TShiftState shift;
    bool held;
    bool closes;
  };
  const Case cases[] = {
      {"Ctrl+Q", 'Q', ssCtrl, false, true},
      {"Ctrl+W", 'W', ssCtrl, false, true},
      {"Q alone", 'Q', 0, false, false},
      {"Ctrl+Shift+Q", 'Q', ssCtrl | ssShift, false, false},
      {"Ctrl+Alt+W", 'W', ssCtrl | ssAlt, false, false},
      {"Ctrl+E", 'E', ssCtrl, false, false},
      {"Ctrl+Q with a handle held", 'Q', ssCtrl, true, false},
      {"Ctrl+W with a handle held", 'W', ssCtrl, true, false},
  };
  SetKeyToggled(VK_CAPITAL, true);
  TNullFormPeer& window = program.Window();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int closes = window.Closes();
    if (c.held) program.Image().Press(63, 310);
    window.KeyPress(c.key, c.shift);
    window.KeyRelease(c.key, c.shift);
    EXPECT_EQ(window.Closes() - closes, c.closes ? 1 : 0);
    if (c.held) {
      EXPECT_EQ(program.Form().Grip, 0);
      program.Image().Move(40, 280);
      EXPECT_EQ(program.Form().Caption(), "-45 , 0") << "the drag went on";
      program.Image().Release(40, 280);
      program.Image().Press(47, 273);
      program.Image().Move(63, 310);
      program.Image().Release(63, 310);
    }
  }
  EXPECT_FALSE(window.Shown());
}

}  // namespace
