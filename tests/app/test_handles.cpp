// H on the window started headless: the handles and the rings of pins leave the surface and the
// pictures that leave the program, the figures stay where they can be taken, and H again brings
// the handles back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ForgetsFigureTypes.h"
#include "HeadlessProgram.h"
#include "Keyboard.h"
#include "RecordingCanvas.h"
#include "ScenePicture.h"
#include "Unit1.h"

namespace {

class Handles : public ForgetsFigureTypes<> {
 protected:
  void Key(int key, bool repeat = false) {
    program.Window().KeyPress(key, 0, repeat);
    if (!repeat) program.Window().KeyRelease(key, 0);
  }
  // Whether the last frame drew anything in a handle's or a pin ring's colour.
  bool DrewHandles() {
    auto& canvas = static_cast<TRecordingCanvas&>(*program.Image().Canvas());
    canvas.Calls.clear();
    program.Form().Redraw();
    return std::any_of(canvas.Calls.begin(), canvas.Calls.end(), [](const TCanvasCall& c) {
      return c.Kind != TCallKind::FillRect &&
             (c.Pen.Color == clRed || c.Pen.Color == RootColor || c.Pen.Color == PinColor);
    });
  }
  THeadlessProgram program;
};

TEST_F(Handles, HHidesThemFromTheSurfaceAndThePicturesAndBringsThemBack) {
  // A pin, so that its ring goes too.
  program.Image().Move(224, 299);
  Key('P');
  ASSERT_EQ(program.Form().Figures[0].Pins.size(), 1u);
  ASSERT_TRUE(DrewHandles());
  const std::string shown = program.Form().PictureSvg();
  ASSERT_NE(shown.find("#ff0000"), std::string::npos);

  Key('H');
  EXPECT_FALSE(DrewHandles());
  const std::string hidden = program.Form().PictureSvg();
  EXPECT_EQ(hidden.find("#ff0000"), std::string::npos) << "the SVG picture has no handles";
  EXPECT_EQ(hidden.find("#ff8800"), std::string::npos);
  EXPECT_NE(hidden.find("#000000"), std::string::npos) << "but the figures";
  EXPECT_EQ(program.Form().Caption(), "Form1");

  // Where a handle would be the pointer says it can be taken, and it is.
  program.Image().Move(63, 310);
  EXPECT_EQ(program.Image().Cursor(), crOpenHand);
  program.Image().Press(63, 310);
  program.Image().Move(40, 280);
  program.Image().Release(40, 280);
  EXPECT_EQ(program.Form().Caption(), "-45 , 0") << "the chain's first joint turned";

  // Held down, the key acts once; pressed again it brings them back.
  Key('H', /*repeat=*/true);
  EXPECT_FALSE(DrewHandles());
  program.Window().KeyRelease('H', 0);
  Key('H');
  EXPECT_TRUE(DrewHandles());
  EXPECT_EQ(program.Form().PictureSvg().find("#ff0000") != std::string::npos, true);
}

}  // namespace
