// T and Ctrl+T on the window started headless: in-betweens put between the current frame and the
// next as one step, shown, with pinned feet on their pins and the root on its way; at the last
// frame, with one frame, or with Ctrl+T's dialog cancelled, nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ForgetsFigureTypes.h"
#include "HeadlessInput.h"
#include "HeadlessProgram.h"
#include "Frames.h"
#include "Inbetween.h"
#include "Keyboard.h"
#include "SceneBits.h"
#include "Unit1.h"

namespace {

// Segment numbers, not vertices: EndOf looks up the vertex on which such a segment ends.
constexpr std::uint8_t kLeftFoot = 9, kRightFoot = 10;

class InbetweenKeys : public ForgetsFigureTypes<> {
 protected:
  TForm1& Form() { return program_.Form(); }
  TAnimation& Animation() { return Form().Animation; }
  void Key(int key, TShiftState shift = 0) { TapKey(program_, key, shift); }
  // Goes through the figure's own type, so the number is good only for a figure whose type has
  // that segment; nothing here checks it.
  TRealPoint EndOf(const TFigure& f, std::uint8_t i) {
    return f.Points[FigureTypes[f.TypeIndex].Segments[i].EndVertex];
  }
  // The pointer goes first, because P acts on the handle under it. Rounding to the nearest pixel
  // matters: a bare cast would take 63.7 to 63, not 64.
  void KeyAt(TRealPoint p, int key) {
    program_.Image().Move(static_cast<int>(std::lrint(p.X)), static_cast<int>(std::lrint(p.Y)));
    Key(key);
  }
  // Two keys: the manikin with both feet pinned, and in the next frame its root 30 pixels lower.
  void Crouch() {
    KeyAt(EndOf(Form().Figures[0], kLeftFoot), 'P');
    KeyAt(EndOf(Form().Figures[0], kRightFoot), 'P');
    ASSERT_EQ(Form().Figures[0].Pins.size(), 2u);
    // Adds a copy of the frame, pins included, and shows it, so the drag that follows lowers the
    // root in the second frame only.
    Key('D', ssCtrl | ssShift);
    program_.Image().Press(170, 170);
    program_.Image().Move(170, 200);
    program_.Image().Release(170, 200);
    ASSERT_EQ(Form().Figures[0].Points[0].Y, 200);
    // T works between the shown frame and the next; left on the last frame, the tests would make
    // nothing.
    Key(VK_HOME);
  }
  TNullFiles& Files() { return program_.Files(); }

  THeadlessProgram program_;
};

TEST_F(InbetweenKeys, TMakesTheFrameHalfwayWithTheFeetOnTheirPinsAsOneStep) {
  Crouch();
  // Taken before T, which pushes the second frame from index 1 to index 2, where it is compared
  // below.
  const SceneBits first = BitsOf(Animation().Frame(0)), second = BitsOf(Animation().Frame(1));
  const TRealPoint left = EndOf(Form().Figures[0], kLeftFoot);
  const TRealPoint right = EndOf(Form().Figures[0], kRightFoot);
  Key('T');
  ASSERT_EQ(Animation().Count(), 3u);
  EXPECT_EQ(Animation().Current(), 1u) << "the new frame is shown";
  const TSceneFigure& manikin = Form().Figures[0];
  // The root goes from 170 to 200, so halfway is 170 + 30 / 2 = 185.
  EXPECT_NEAR(manikin.Points[0].Y, 185, 1e-9) << "the root halfway";
  EXPECT_NEAR(manikin.Points[0].X, 170, 1e-9);
  // With the root 15 pixels lower, a leg merely carried along would miss its pin by those 15
  // pixels.
  EXPECT_LE(std::hypot(EndOf(manikin, kLeftFoot).X - left.X, EndOf(manikin, kLeftFoot).Y - left.Y),
            1e-9);
  EXPECT_LE(
      std::hypot(EndOf(manikin, kRightFoot).X - right.X, EndOf(manikin, kRightFoot).Y - right.Y),
      1e-9);
  EXPECT_EQ(manikin.Id, Animation().Frame(0)[0].Id) << "the same figure";
  EXPECT_EQ(BitsOf(Animation().Frame(0)), first);
  EXPECT_EQ(BitsOf(Animation().Frame(2)), second);
  EXPECT_EQ(Form().Caption(), "Form1") << "the title stays";

  Key('Z', ssCtrl);
  EXPECT_EQ(Animation().Count(), 2u) << "one step";
  Key('Y', ssCtrl);
  EXPECT_EQ(Animation().Count(), 3u);
}

TEST_F(InbetweenKeys, CtrlTPutsAsManyAsAskedTimedAsAsked) {
  Crouch();
  // Copies, since the keys below insert and delete frames; partner also hands out pointers into
  // the second one.
  const TScene first = Animation().Frame(0), second = Animation().Frame(1);
  // Pairs figures by Id, not by place in the scene; null means the next frame has no such figure.
  const auto partner = [&](const TSceneFigure& f) -> const TSceneFigure* {
    for (const TSceneFigure& g : second) {
      if (g.Id == f.Id) return &g;
    }
    return nullptr;
  };
  for (const bool ease : {false, true}) {
    SCOPED_TRACE(ease ? "easing" : "even");
    Key(VK_HOME);
    // The second round starts with the first one's five frames. Each pass deletes the frame at
    // index 1, so after three passes just the two original keys are left.
    while (Animation().Count() > 2) {
      Key(VK_RIGHT);
      Key(VK_DELETE, ssCtrl);
      Key(VK_HOME);
    }
    // Queued before the key, because the dialog takes its answer while the key is being handled.
    Files().InbetweenAnswers.push_back(TInbetweenChoices{3, ease});
    Key('T', ssCtrl);
    ASSERT_EQ(Animation().Count(), 5u);
    for (int k = 1; k <= 3; ++k) {
      const TScene expected =
          InbetweenScene(first, InbetweenFraction(k, 3, ease ? TTiming::kEase : TTiming::kEven),
                         partner);
      // The first key stays at index 0, so in-between k is frame k and the second key ends at
      // index 4.
      EXPECT_EQ(BitsOf(Animation().Frame(static_cast<std::size_t>(k))), BitsOf(expected))
          << "in-between " << k;
    }
    EXPECT_EQ(BitsOf(Animation().Frame(4)), BitsOf(second));
  }
  // Cancelled, nothing.
  Key(VK_HOME);
  // An empty answer stands for the cancelled dialog; the five frames are those of the easing
  // round.
  Files().InbetweenAnswers.push_back(std::nullopt);
  Key('T', ssCtrl);
  EXPECT_EQ(Animation().Count(), 5u);
}

// A full animation has no room for one more frame: Ctrl+T says so before it asks for a count.
TEST_F(InbetweenKeys, AFullAnimationIsSaidToBeFullBeforeAnythingIsAsked) {
  std::vector<TScene> full(kMaxFrames, Form().Figures);
  Animation().Assign(std::move(full), kFirstFrameRate, 0);
  Key('T', ssCtrl);
  Key('T');
  EXPECT_TRUE(Files().Asked.empty());
  // One warning for each key, while the empty list of questions shows that Ctrl+T stopped before
  // its dialog.
  EXPECT_EQ(program_.Warnings(),
            (std::vector<std::string>{kAnimationFullMessage, kAnimationFullMessage}));
  EXPECT_EQ(Animation().Count(), kMaxFrames);
}

TEST_F(InbetweenKeys, AtTheLastFrameOrWithOneFrameNothingIsMade) {
  Key('T');
  Key('T', ssCtrl);
  EXPECT_EQ(Animation().Count(), 1u) << "one frame";
  EXPECT_TRUE(Files().Asked.empty()) << "Ctrl+T asks nothing with one frame";
  // The added frame is shown at once, which makes the current frame the last of two.
  Key('D', ssCtrl | ssShift);
  ASSERT_EQ(Animation().Current(), 1u);
  Key('T');
  Key('T', ssCtrl);
  EXPECT_EQ(Animation().Count(), 2u) << "the last frame";
}

}  // namespace
