// The recovery copy on the window started headless, the copies in memory and the clock driven by
// the test: when the copy is written and removed, what it holds, what ending the program from
// outside writes, and what a copy left by an ended window brings at the next start.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "PoseText.h"
#include "Recovery.h"
#include "SceneFile.h"
#include "Unit1.h"

namespace {

using namespace std::chrono_literals;

const std::string kScene = "/home/user/Scenes/dance.stickpose";
const std::string kQuestion = "Restore the scene that was not saved when stickpose last ended?";

// Drives one headless program for a test and keeps the pointer's position between calls, so a drag
// can be split into Grab, MoveBy and LetGo with waits in between.
class Program {
 public:
  Program() : program_() {}
  Program(const std::string& file, const std::function<void(TNullFiles&)>& files,
          const std::function<void(TNullRecovery&)>& recovery = {})
      : program_(file, files, recovery) {}
  // FigureTypes is global and outlives the program, and some tests start several programs in a
  // row, so each one empties it on the way out. This body runs before program_ is destroyed, so
  // the window still exists at that moment.
  ~Program() { FigureTypes.clear(); }

  THeadlessProgram& operator*() { return program_; }
  TForm1& Form() { return program_.Form(); }
  TNullRecovery& Store() { return program_.Recovery(); }
  TNullFiles& Files() { return program_.Files(); }
  TSceneFile& Scene() { return Form().Editing->SceneFile(); }
  // Ctrl is the default, so Key('Z') is Ctrl+Z. Only the press is sent, with no release.
  void Key(int key, TShiftState shift = ssCtrl) { program_.Window().KeyPress(key, shift); }
  void Wait(std::chrono::milliseconds by) { program_.Widgets().AdvanceTime(by); }
  std::string Text() { return PoseText(Form().Figures); }
  // What the copy of the scene as it is now holds.
  std::string CopyOfNow() {
    // The expected text is built from the window's current state, so comparing it with the stored
    // copy checks path, identity, read flag and pose at once. Without a tie the first three keep
    // their defaults, which is the untitled case.
    TRecoveryContent content;
    if (const TFileTie* tie = Form().Editing->History().Tie()) {
      content.Path = tie->Path;
      content.Identity = tie->Identity;
      content.Read = tie->Read;
    }
    content.Pose = Text();
    return RecoveryText(content);
  }
  // Presses on the chain's root and moves it by (dx, dy), without letting go.
  void Grab(int dx, int dy) {
    // The root is read afresh on each grab because earlier drags have moved it. The start-up chain
    // has it at (10, 310), so Grab(10, 0) presses there and moves to (20, 310).
    const TRealPoint root = Form().Figures[1].Points[0];
    x_ = static_cast<int>(root.X);
    y_ = static_cast<int>(root.Y);
    program_.Image().Press(x_, y_);
    MoveBy(dx, dy);
  }
  // Steps add up from the last position: fifty calls of MoveBy(1, 1) after that grab end at (70,
  // 360).
  void MoveBy(int dx, int dy) {
    x_ += dx;
    y_ += dy;
    program_.Image().Move(x_, y_);
  }
  void LetGo() { program_.Image().Release(x_, y_); }
  void MoveChain(int dx, int dy) {
    Grab(dx, dy);
    LetGo();
  }

 private:
  THeadlessProgram program_;
  // Whole pixels, valid only once Grab has set them; MoveBy and LetGo rely on that.
  int x_ = 0, y_ = 0;
};

TEST(Recovery, NothingIsWrittenWithoutAChangeNorWhenTheSceneComesBackToItsStart) {
  Program p;
  p.Wait(5s);
  EXPECT_EQ(p.Store().Writes, 0);
  p.MoveChain(20, -20);
  // The clock stands still between the move and this undo, so the first tick already finds the
  // scene back at its start.
  p.Key('Z');
  p.Wait(5s);
  EXPECT_EQ(p.Store().Writes, 0) << "a change undone leaves nothing unsaved";
  EXPECT_FALSE(p.Store().Copy);
  EXPECT_TRUE(p.Files().Asked.empty()) << "no copy was offered";
}

// Written by the timer within the delay after the change, never by the moves themselves; while a
// handle is held the copy follows the drag.
TEST(Recovery, TheCopyFollowsAChangeWithinTheDelayAndADragWhileItIsHeld) {
  Program p;
  p.Grab(10, 0);
  for (int i = 0; i < 50; ++i) p.MoveBy(1, 1);
  // No time has passed since the press, so a write counted here could only come from the mouse
  // events themselves.
  EXPECT_EQ(p.Store().Writes, 0) << "a move wrote the copy";
  p.Wait(kRecoveryDelay);
  ASSERT_TRUE(p.Store().Copy) << "the drag's pose is not kept while it is held";
  EXPECT_EQ(*p.Store().Copy, p.CopyOfNow());
  p.MoveBy(5, 5);
  p.Wait(kRecoveryDelay);
  EXPECT_EQ(*p.Store().Copy, p.CopyOfNow());
  p.MoveBy(5, 5);
  p.LetGo();
  p.Wait(kRecoveryDelay);
  EXPECT_EQ(*p.Store().Copy, p.CopyOfNow()) << "the end of the drag";
  const int writes = p.Store().Writes;
  p.Wait(10s);
  EXPECT_EQ(p.Store().Writes, writes) << "an unchanged scene is written again";

  // A change by key: Ctrl+N adds a manikin under the pointer.
  (*p).Image().Move(100, 100);
  p.Key('N');
  // One millisecond short of the delay the store must still hold the copy from before the key. If
  // ticks run at a fixed period, this also needs the waits above to end on a tick, so check the 10
  // s when changing kRecoveryDelay.
  p.Wait(kRecoveryDelay - 1ms);
  EXPECT_NE(*p.Store().Copy, p.CopyOfNow()) << "the tick's period is the delay";
  p.Wait(1ms);
  EXPECT_EQ(*p.Store().Copy, p.CopyOfNow());
}

TEST(Recovery, ASaveOrUndoingBackToItRemovesTheCopyAndTheFileIsKeptWithIt) {
  Program p;
  p.MoveChain(20, -20);
  // Queued ahead of Ctrl+S because the scene is untitled and the save has to ask for a file.
  p.Files().SaveAnswers.push_back({kScene, 0});
  p.Wait(kRecoveryDelay);
  ASSERT_TRUE(p.Store().Copy);
  EXPECT_EQ(ReadRecoveryText(*p.Store().Copy)->Path, "") << "untitled";
  p.Key('S');
  // There is no wait before this check: the save itself must remove the copy, while the undo
  // further down is given a tick to do so.
  EXPECT_FALSE(p.Store().Copy) << "the save kept the copy";
  p.MoveChain(5, 5);
  p.Wait(kRecoveryDelay);
  ASSERT_TRUE(p.Store().Copy);
  const std::optional<TRecoveryContent> copy = ReadRecoveryText(*p.Store().Copy);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Path, kScene);
  EXPECT_EQ(copy->Pose, p.Text());
  EXPECT_TRUE(copy->Identity.Exists);
  // Takes back only the (5, 5) move, which leaves the chain where it was saved, not at its
  // start-up place.
  p.Key('Z');
  p.Wait(kRecoveryDelay);
  EXPECT_FALSE(p.Store().Copy) << "back to what was saved";
}

TEST(Recovery, ClosingRemovesTheCopyOnceTheUserSavedOrDiscardedAndKeepsItOnCancel) {
  struct Case {
    const char* name;
    TSaveChangesAnswer answer;
    bool closes;
  };
  const Case cases[] = {
      {"cancel", TSaveChangesAnswer::kCancel, false},
      {"discard", TSaveChangesAnswer::kDiscard, true},
      {"save", TSaveChangesAnswer::kSave, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    p.MoveChain(20, -20);
    p.Wait(kRecoveryDelay);
    ASSERT_TRUE(p.Store().Copy);
    p.Files().SaveChangesAnswers.push_back(c.answer);
    // Queued in every case, though only the save answer leads to a file being asked for.
    p.Files().SaveAnswers.push_back({kScene, 0});
    EXPECT_EQ((*p).Window().RequestClose(), c.closes);
    EXPECT_EQ(p.Store().Copy.has_value(), !c.closes);
    // Lets further ticks pass, which must neither write the copy again after closing nor drop it
    // after a cancel.
    p.Wait(5s);
    EXPECT_EQ(p.Store().Copy.has_value(), !c.closes) << "a copy after the window closed";
  }
}

// SIGTERM, SIGHUP and the session manager write the copy at once, without waiting for the timer.
TEST(Recovery, EndingFromOutsideWritesTheCopyAtOnce) {
  for (const bool signal : {true, false}) {
    SCOPED_TRACE(signal ? "a signal" : "the session");
    Program p;
    p.MoveChain(20, -20);
    EXPECT_FALSE(p.Store().Copy);
    if (signal) {
      (*p).Widgets().EndBySignal();
    } else {
      (*p).Widgets().EndSession();
    }
    ASSERT_TRUE(p.Store().Copy);
    EXPECT_EQ(*p.Store().Copy, p.CopyOfNow());
    EXPECT_TRUE(p.Files().Asked.empty()) << "ending from outside asked the user";
  }
  Program unchanged;
  (*unchanged).Widgets().EndBySignal();
  EXPECT_EQ(unchanged.Store().Writes, 0);
}

TEST(Recovery, ACopyLeftByAnEndedWindowIsOfferedAndEachAnswerDoesWhatItSays) {
  std::string left, startUp;
  {
    // The scope ends this program, and so empties FigureTypes, before the next ones start; only
    // the two strings survive it.
    Program maker;
    startUp = maker.Text();
    maker.MoveChain(25, -35);
    maker.Files().SaveAnswers.push_back({kScene, 0});
    maker.Key('S');
    // Moves on after the save, so the copy left behind has both a file and an unsaved change.
    maker.MoveChain(5, 5);
    (*maker).Widgets().EndBySignal();
    ASSERT_TRUE(maker.Store().Copy);
    left = *maker.Store().Copy;
  }
  const std::string pose = ReadRecoveryText(left)->Pose;
  struct Case {
    const char* name;
    TRestoreAnswer answer;
    bool restored, kept;
  };
  const Case cases[] = {
      {"restore", TRestoreAnswer::kRestore, true, false},
      {"discard", TRestoreAnswer::kDiscard, false, false},
      {"box closed", TRestoreAnswer::kLater, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Answer and left copy are handed to the constructor because the question is asked during the
    // start, before the test could reach the program.
    Program p({}, [&](TNullFiles& f) { f.RestoreAnswers.push_back(c.answer); },
              [&](TNullRecovery& r) { r.Left.push_back({"old", left}); });
    ASSERT_EQ(p.Files().Asked.size(), 1u);
    EXPECT_EQ(p.Files().Asked[0].Dialog, "restore");
    EXPECT_EQ(p.Files().Asked[0].Text, kQuestion);
    EXPECT_EQ(p.Text(), c.restored ? pose : startUp);
    EXPECT_EQ(p.Store().Taken.size(), c.kept ? 1u : 0u);
    if (!c.restored) continue;
    // Bit for bit the scene that was left, tied to its file, unsaved, and now this window's copy.
    EXPECT_EQ(p.Scene().Path(), kScene);
    EXPECT_TRUE(p.Scene().Changed());
    // No wait comes first, so the restored scene must have its own copy as soon as the start is
    // over.
    ASSERT_TRUE(p.Store().Copy);
    EXPECT_EQ(ReadRecoveryText(*p.Store().Copy)->Pose, pose);
    // The scene counts as changed with no step to undo, so the unsaved state cannot be derived
    // from the undo count alone.
    EXPECT_EQ(p.Form().Editing->History().History().UndoCount(), 0u);
    p.Files().SaveChangesAnswers.push_back(TSaveChangesAnswer::kCancel);
    EXPECT_FALSE((*p).Window().RequestClose()) << "closing the restored scene asked nothing";
  }
  // A copy that holds nothing to give back goes without a word.
  Program p({}, {}, [](TNullRecovery& r) { r.Left.push_back({"bad", "stickpose recovery 1\n"}); });
  EXPECT_TRUE(p.Files().Asked.empty());
  EXPECT_TRUE(p.Store().Taken.empty());
}

TEST(RecoveryText, ReadsBackWhatItWroteAndNothingElse) {
  TRecoveryContent c;
  // The newline rules out reading the path up to the end of a line, and the byte 0xE9 before a dot
  // is not valid UTF-8, so the path has to pass through as raw bytes.
  c.Path = "/tmp/two\nlines caf\xe9.stickpose";
  // The numbers all differ, so swapped fields would show, and the last is too large for a double
  // to hold exactly.
  c.Identity = {true, 64769, 1234567, 2048, 1700000000123456789};
  c.Read = true;
  c.Pose = "{\"format\": \"stickpose pose\"}\n";
  const std::string text = RecoveryText(c);
  const std::optional<TRecoveryContent> back = ReadRecoveryText(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Path, c.Path);
  EXPECT_EQ(back->Identity, c.Identity);
  EXPECT_TRUE(back->Read);
  EXPECT_EQ(back->Pose, c.Pose);
  // In turn: nothing, no header, a text cut at 30 bytes, which cannot hold the 29-byte path and
  // the pose, a 99 with only two bytes after its line, and a header numbered 2 instead of 1.
  for (const std::string& bad : {std::string(), std::string("{}"), text.substr(0, 30),
                                 std::string("stickpose recovery 1\nfile 99\nx\n"),
                                 std::string("stickpose recovery 2\nfile 0\n\nidentity 0 0 0 0 0 "
                                             "0\n{}")}) {
    EXPECT_FALSE(ReadRecoveryText(bad)) << bad;
  }
}

}  // namespace
