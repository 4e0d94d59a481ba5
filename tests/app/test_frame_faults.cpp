// Faults a user met on the frames in a real X session, replayed on the window started headless:
// what undo and redo of whole frames do to what was chosen after them, figures' identities, and
// the recovery copy of a rate changed on the strip.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "FrameStrip.h"
#include "Frames.h"
#include "HeadlessInput.h"
#include "HeadlessProgram.h"
#include "Keyboard.h"
#include "Unit1.h"

namespace {

// Three frames, the chain 10 pixels further right in each, the first one shown.
void ThreeFrames(THeadlessProgram& program) {
  TapKey(program, 'D', ssCtrl | ssShift);
  MoveChain(program, 10, 0);
  TapKey(program, 'D', ssCtrl | ssShift);
  MoveChain(program, 10, 0);
  TapKey(program, VK_HOME);
}

class FrameFaults : public testing::Test {
 protected:
  ~FrameFaults() override { FigureTypes.clear(); }
};

// The rate is no step of undo, so taking back a frame step made before it was changed must leave
// it as the user set it last: else the animation silently plays, and saves, at the old rate.
TEST_F(FrameFaults, UndoAndRedoOfAFrameStepKeepTheRateChosenAfterIt) {
  struct Case {
    const char* name;
    int key;
    TShiftState shift;
  } const cases[] = {
      {"a frame removed", VK_DELETE, ssCtrl},
      {"a frame moved later", VK_RIGHT, ssAlt},
      {"a frame made halfway", 'T', 0},
      {"a new frame", 'D', ssCtrl | ssShift},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THeadlessProgram program;
    TAnimation& animation = program.Form().Animation;
    ThreeFrames(program);
    ASSERT_EQ(animation.FrameRate(), 12);
    TapKey(program, c.key, c.shift);
    for (int k = 0; k < 8; ++k) TapKey(program, VK_UP);
    ASSERT_EQ(animation.FrameRate(), 20);
    TapKey(program, 'Z', ssCtrl);
    EXPECT_EQ(animation.FrameRate(), 20) << "after the undo";
    TapKey(program, 'Y', ssCtrl);
    EXPECT_EQ(animation.FrameRate(), 20) << "after the redo";
    FigureTypes.clear();
  }
}


// A file another program edited may give a figure the largest identity a text holds. A figure
// added after it must get one a text holds as well: else the program saves a file it then refuses
// to open ("Id: not a whole number from 1 to 4294967295"), and the work in it is lost.
TEST_F(FrameFaults, AFigureAddedBesideTheLargestIdentityStillSavesAFileThatOpens) {
  const std::string path = "/home/user/walk.stickpose";
  std::string text;
  {
    THeadlessProgram program;
    TapKey(program, 'D', ssCtrl | ssShift);
    program.Files().SaveAnswers.push_back({path, 0});
    TapKey(program, 'S', ssCtrl);
    text = program.Files().Entries.at(path).Bytes;
    FigureTypes.clear();
  }
  for (std::size_t at = text.find("\"Id\": 2,"); at != std::string::npos;
       at = text.find("\"Id\": 2,", at)) {
    text.replace(at, 8, "\"Id\": 4294967295,");
  }
  std::string saved;
  {
    THeadlessProgram program(path, [&](TNullFiles& files) { files.Put(path, text); });
    ASSERT_EQ(program.Form().Animation.Count(), 2u) << "the edited file opens";
    program.Image().Move(150, 310);  // on the chain
    TapKey(program, 'D', ssCtrl);
    ASSERT_EQ(program.Form().Figures.size(), 3u);
    EXPECT_NE(program.Form().Figures[2].Id, 0u);
    TapKey(program, 'S', ssCtrl);
    saved = program.Files().Entries.at(path).Bytes;
    FigureTypes.clear();
  }
  THeadlessProgram again(path, [&](TNullFiles& files) { files.Put(path, saved); });
  EXPECT_EQ(again.Form().Animation.Count(), 2u);
  EXPECT_EQ(again.Form().Figures.size(), 3u) << "what was saved opens again";
  EXPECT_TRUE(again.Files().Asked.empty()) << "no warning";
}


// A change of the rate is a change of unsaved work, however it is made: the recovery copy must
// follow it within two seconds, or a crash loses it. Found with the wheel over the strip's rate,
// which reaches the frames without passing where the window marks a change.
TEST_F(FrameFaults, TheRecoveryCopyFollowsTheRateChangedByTheKeyOrTheWheel) {
  struct Case {
    const char* name;
    bool wheel;
  } const cases[] = {{"Up", false}, {"the wheel over the rate", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THeadlessProgram program;
    TapKey(program, 'D', ssCtrl | ssShift);
    program.Files().SaveAnswers.push_back({"/home/user/walk.stickpose", 0});
    TapKey(program, 'S', ssCtrl);
    program.Widgets().AdvanceTime(std::chrono::seconds(3));
    ASSERT_FALSE(program.Recovery().Copy.has_value()) << "saved: no copy";
    if (c.wheel) {
      TFrameStrip& strip = program.Form().Editing->Strip();
      NullPeer(*strip.Image()).Wheel(strip.Image()->Width() - 10, kStripTextTop + 2, 120);
    } else {
      TapKey(program, VK_UP);
    }
    ASSERT_EQ(program.Form().Animation.FrameRate(), 13);
    program.Widgets().AdvanceTime(std::chrono::seconds(3));
    ASSERT_TRUE(program.Recovery().Copy.has_value()) << "no copy of the unsaved rate";
    EXPECT_NE(program.Recovery().Copy->find("\"FrameRate\": 13"), std::string::npos);
    FigureTypes.clear();
  }
}

}  // namespace
