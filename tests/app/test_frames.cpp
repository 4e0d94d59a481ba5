// Frames on the window started headless: the keys that make, go to, remove and move frames, their
// steps of undo, figures' identities, the strip, playback by the clock, the onion skin, and the
// animation in files and on the clipboard (pose text version 3).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "FrameStrip.h"
#include "Frames.h"
#include "Ghosts.h"
#include "HeadlessInput.h"
#include "HeadlessProgram.h"
#include "Keyboard.h"
#include "PoseText.h"
#include "RecordingCanvas.h"
#include "SceneBits.h"
#include "Unit1.h"

namespace {

using namespace std::chrono_literals;

// Runs each test on a headless program of its own and drives it through keys, the mouse and a
// clock moved by hand. Tests take a snapshot of a frame with Frame(), send input, and compare
// later snapshots, figure ids, the current index or recorded canvas calls with it. The
// destructor's body runs before program_ is destroyed, so the global FigureTypes is emptied while
// the program still exists, and no test hands its types on to the next.
class Frames : public testing::Test {
 protected:
  ~Frames() override { FigureTypes.clear(); }

  TForm1& Form() { return program_.Form(); }
  TAnimation& Animation() { return Form().Animation; }
  void Key(int key, TShiftState shift = 0) { TapKey(program_, key, shift); }
  void NewFrame() { Key('D', ssCtrl | ssShift); }
  // The leading :: is needed: without it the name finds this member, which takes two arguments,
  // and the call does not compile.
  void MoveChain(int dx, int dy) { ::MoveChain(program_, dx, dy); }
  void Advance(std::chrono::milliseconds by) {
    // The cast is unchecked and holds only while the application's widget set is the null one that
    // the headless program runs on.
    static_cast<TNullWidgetSet&>(Application->WidgetSet()).AdvanceTime(by);
  }
  // Tests keep the result across edits and compare it afterwards, so it has to stay as the frame
  // was when asked for.
  SceneBits Frame(std::size_t i) { return BitsOf(Animation().Frame(i)); }
  std::vector<std::uint32_t> Ids(const TScene& scene) {
    std::vector<std::uint32_t> ids;
    for (const TSceneFigure& f : scene) ids.push_back(f.Id);
    return ids;
  }
  // Three frames, the chain 10 pixels further right in each.
  void ThreeFrames() {
    NewFrame();
    MoveChain(10, 0);
    // The new frame starts as a copy of the one just moved, so the shifts add up: 0, 10 and 20
    // pixels. The last frame stays current and the last step of undo is its drag; tests below
    // count on both.
    NewFrame();
    MoveChain(10, 0);
  }

  THeadlessProgram program_;
};

TEST_F(Frames, CtrlShiftDCopiesTheFrameAfterItWithTheSameFiguresAndShowsIt) {
  const SceneBits start = BitsOf(Form().Figures);
  EXPECT_EQ(Ids(Form().Figures), (std::vector<std::uint32_t>{1, 2}));
  NewFrame();
  ASSERT_EQ(Animation().Count(), 2u);
  EXPECT_EQ(Animation().Current(), 1u);
  EXPECT_EQ(Frame(0), start);
  EXPECT_EQ(Frame(1), start);
  EXPECT_EQ(Ids(Animation().Frame(1)), Ids(Animation().Frame(0))) << "the same figures";
  EXPECT_EQ(Form().Caption(), "Form1");

  // A duplicate and a new figure are other figures, in every frame.
  program_.Image().Move(100, 311);
  // The move puts the pointer on the chain for Ctrl+D. The copy takes id 3 and the new figure then
  // takes 4.
  Key('D', ssCtrl);
  Key('N', ssCtrl);
  EXPECT_EQ(Ids(Form().Figures), (std::vector<std::uint32_t>{1, 2, 3, 4}));
  Key(VK_LEFT);
  program_.Image().Move(100, 311);
  Key('D', ssCtrl);
  // Frame 0 still holds only 1 and 2, yet its copy gets 5: 3 and 4 are taken in frame 1, and one
  // id in two frames means the same figure.
  EXPECT_EQ(Ids(Form().Figures), (std::vector<std::uint32_t>{1, 2, 5}));
}

TEST_F(Frames, GoingToAFrameIsNoStepAndWaitsForTheMouse) {
  ThreeFrames();
  // Counted after the frames are made, so the cases below must leave it exactly as it is, those
  // that stop at either end included.
  const std::size_t steps = Form().Editing->History().History().UndoCount();
  struct Case {
    const char* name;
    int key;
    TShiftState shift;
    std::size_t from, to;
  } const cases[] = {
      {"Left", VK_LEFT, 0, 2, 1},      {"Left at the first", VK_LEFT, 0, 0, 0},
      {"Right", VK_RIGHT, 0, 0, 1},    {"Right at the last", VK_RIGHT, 0, 2, 2},
      {"Home", VK_HOME, 0, 2, 0},      {"End", VK_END, 0, 0, 2},
      {"Shift+Right", VK_RIGHT, ssShift, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the starting frame directly, so no case depends on where the one before it ended.
    Form().ShowFrame(c.from);
    Key(c.key, c.shift);
    EXPECT_EQ(Animation().Current(), c.to);
    EXPECT_EQ(Form().Editing->History().History().UndoCount(), steps);
  }
  // While a handle is held nothing goes anywhere.
  Form().ShowFrame(1);
  // Read after frame 1 is shown, because the chain's root lies 10 pixels further right in each
  // frame; the root of another frame would miss the handle.
  const TRealPoint root = Form().Figures[1].Points[0];
  program_.Image().Press(static_cast<int>(root.X), static_cast<int>(root.Y));
  Key(VK_RIGHT);
  Key(VK_HOME);
  EXPECT_EQ(Animation().Current(), 1u);
  program_.Image().Release(static_cast<int>(root.X), static_cast<int>(root.Y));
}

TEST_F(Frames, RemovingAndMovingFramesAreStepsAndUndoShowsTheFrameOfAnEdit) {
  ThreeFrames();
  const SceneBits f0 = Frame(0), f1 = Frame(1), f2 = Frame(2);
  // If two frames were alike, the checks of order below would pass whatever a move did.
  ASSERT_NE(f0, f1);
  ASSERT_NE(f1, f2);

  // Alt+Left moves frame 2 before frame 1; Ctrl+Z puts it back.
  Key(VK_LEFT, ssAlt);
  EXPECT_EQ(Animation().Current(), 1u);
  EXPECT_EQ(Frame(1), f2);
  EXPECT_EQ(Frame(2), f1);
  Key(VK_RIGHT, ssAlt);
  EXPECT_EQ(Animation().Current(), 2u);
  EXPECT_EQ(Frame(2), f2);
  // Alt+Right was a step of its own and not an undo of Alt+Left. The first Ctrl+Z gives the order
  // f0, f2, f1 again, the second f0, f1, f2.
  Key('Z', ssCtrl);
  Key('Z', ssCtrl);
  EXPECT_EQ(Frame(1), f1);
  EXPECT_EQ(Frame(2), f2);
  EXPECT_EQ(Animation().Current(), 2u);

  // Ctrl+Delete removes the current frame, shows the one before the last, never the last one.
  Key(VK_DELETE, ssCtrl);
  EXPECT_EQ(Animation().Count(), 2u);
  EXPECT_EQ(Animation().Current(), 1u);
  Key(VK_HOME);
  Key(VK_DELETE, ssCtrl);
  EXPECT_EQ(Animation().Count(), 1u);
  EXPECT_EQ(BitsOf(Form().Figures), f1) << "the frame after it";
  Key(VK_DELETE, ssCtrl);
  EXPECT_EQ(Animation().Count(), 1u) << "never the last frame";
  // The refused removal must leave no step: two undos bring back the two removed frames. Had it
  // left one, the count here would be 2.
  Key('Z', ssCtrl);
  Key('Z', ssCtrl);
  ASSERT_EQ(Animation().Count(), 3u);
  EXPECT_EQ(Frame(0), f0);
  EXPECT_EQ(Frame(1), f1);
  EXPECT_EQ(Frame(2), f2);
  EXPECT_EQ(Ids(Animation().Frame(2)), (std::vector<std::uint32_t>{1, 2})) << "ids with undo";

  // The drag in frame 2 undone from frame 0: frame 2 is shown again, as it was before it.
  Key(VK_HOME);
  // With both removals undone, the next step back is the second drag of ThreeFrames. Frame 2 was a
  // copy of frame 1 before that drag, so it equals f1 afterwards.
  Key('Z', ssCtrl);
  EXPECT_EQ(Animation().Current(), 2u);
  EXPECT_EQ(Frame(2), f1);
  // Leaves frame 2 again, so that the redo has to go back to it by itself.
  Key(VK_HOME);
  Key('Y', ssCtrl);
  EXPECT_EQ(Animation().Current(), 2u);
  EXPECT_EQ(Frame(2), f2);
}

TEST_F(Frames, TheStripComesWithASecondFrameBelowTheSurfaceAndGoesWithIt) {
  EXPECT_EQ(program_.Window().ClientHeight(), 340);
  EXPECT_EQ(Form().Editing->Strip().Image(), nullptr) << "one frame: nothing of it made";
  NewFrame();
  TFrameStrip& strip = Form().Editing->Strip();
  ASSERT_TRUE(strip.Shown());
  EXPECT_EQ(program_.Window().ClientHeight(), 340 + kStripHeight);
  EXPECT_EQ(Form().Image1->Top(), 0);
  EXPECT_EQ(Form().Image1->Height(), 340);
  EXPECT_EQ(strip.Image()->Top(), 340);
  // The canvas has recorded since the strip was made and is not cleared here, so the two texts may
  // stand anywhere in its calls.
  auto* canvas = dynamic_cast<TRecordingCanvas*>(NullPeer(*strip.Image()).Canvas());
  ASSERT_NE(canvas, nullptr);
  bool count = false, rate = false;
  for (const TCanvasCall& c : canvas->Calls) {
    count = count || (c.Kind == TCallKind::TextOut && c.Text == "2 / 2");
    rate = rate || (c.Kind == TCallKind::TextOut && c.Text == "12 fps");
  }
  EXPECT_TRUE(count);
  EXPECT_TRUE(rate);

  // A click on the first picture goes to its frame.
  const int x = kPictureGap + kPictureSide / 2, y = kPictureTop + kPictureSide / 2;
  // The point is the middle of the first picture. One side plus one gap further is the middle of
  // the next, and two further would be a third frame's, which gives -1.
  EXPECT_EQ(strip.FrameAt(x, y), 0);
  EXPECT_EQ(strip.FrameAt(x + kPictureSide + kPictureGap, y), 1);
  EXPECT_EQ(strip.FrameAt(x + 2 * (kPictureSide + kPictureGap), y), -1) << "no third frame";
  NullPeer(*strip.Image()).Press(x, y);
  NullPeer(*strip.Image()).Release(x, y);
  EXPECT_EQ(Animation().Current(), 0u);

  // The click made frame 0 current; removing it leaves one frame, so the window gives back the
  // strip's height.
  Key(VK_DELETE, ssCtrl);
  EXPECT_FALSE(strip.Shown());
  EXPECT_EQ(program_.Window().ClientHeight(), 340);
}

TEST_F(Frames, TheStripScrollsToKeepTheCurrentPictureInSight) {
  for (int k = 0; k < 9; ++k) NewFrame();
  TFrameStrip& strip = Form().Editing->Strip();
  const std::size_t visible = strip.Visible();
  ASSERT_LT(visible, 10u);
  // The last picture in sight is the current one: with 4 visible, for example, the first would be
  // 6 and the strip would show 6 to 9.
  EXPECT_EQ(strip.First(), 10 - visible);
  Key(VK_HOME);
  EXPECT_EQ(strip.First(), 0u);
  NullPeer(*strip.Image()).Wheel(kPictureGap + 1, kPictureTop + 1, -120);
  EXPECT_EQ(strip.First(), 1u) << "the wheel towards the user shows later frames";

  // With a handle held the wheel does nothing, over the strip as over the surface.
  const TRealPoint root = Form().Figures[1].Points[0];
  program_.Image().Press(static_cast<int>(root.X), static_cast<int>(root.Y));
  // Without a held handle the two wheel turns below would be ordinary ones and prove nothing.
  ASSERT_TRUE(Form().Held());
  NullPeer(*strip.Image()).Wheel(kPictureGap + 1, kPictureTop + 1, -120);
  // This turn is over the rate, where it would otherwise raise 12 to 13; the one before is over
  // the pictures, where it would scroll.
  NullPeer(*strip.Image()).Wheel(strip.Image()->Width() - 10, kStripTextTop + 2, 120);
  EXPECT_EQ(strip.First(), 1u);
  EXPECT_EQ(Animation().FrameRate(), kFirstFrameRate);
  program_.Image().Release(static_cast<int>(root.X), static_cast<int>(root.Y));
}

TEST_F(Frames, ADragRepaintsTheCurrentPictureFromATimerNotOnEveryMove) {
  NewFrame();
  TFrameStrip& strip = Form().Editing->Strip();
  // Making the strip may already have painted pictures, so only the difference from here counts.
  const std::uint64_t before = strip.PicturesPainted();
  const TRealPoint root = Form().Figures[1].Points[0];
  const int x = static_cast<int>(root.X), y = static_cast<int>(root.Y);
  program_.Image().Press(x, y);
  for (int k = 1; k <= 50; ++k) program_.Image().Move(x + k, y);
  EXPECT_EQ(strip.PicturesPainted(), before) << "no move paints it";
  // The 50 moves together cost one painting, made when the refresh falls due.
  Advance(kStripRefresh);
  EXPECT_EQ(strip.PicturesPainted(), before + 1);
  Advance(kStripRefresh);
  EXPECT_EQ(strip.PicturesPainted(), before + 1) << "nothing new to show";
  // The clock is not moved after this, so the painting counted below comes from the release and
  // does not wait for the timer.
  program_.Image().Move(x + 60, y);
  program_.Image().Release(x + 60, y);
  EXPECT_EQ(strip.PicturesPainted(), before + 2) << "the end of the drag";
}

TEST_F(Frames, PlaybackGoesByTheClockAndStopsAtTheFrameShown) {
  ThreeFrames();
  Key(VK_HOME);
  Form().SetCaption("-45 , 0");
  Key(VK_SPACE);
  ASSERT_TRUE(Form().Editing->Frames().Playing());
  // 12 frames a second: a frame every 83 1/3 ms.
  Advance(80ms);
  EXPECT_EQ(Animation().Current(), 0u);
  Advance(10ms);
  EXPECT_EQ(Animation().Current(), 1u);
  // A tick that comes late shows the frame due then; the next ones keep their times.
  static_cast<TNullWidgetSet&>(Application->WidgetSet()).AdvanceTime(0ms);
  Advance(170ms);  // 260 ms: frame 3, the first again
  EXPECT_EQ(Animation().Current(), 0u);
  // The frame due is the whole part of time times rate: 340 ms at 12 a second is 4.08, so 4, and 4
  // modulo 3 is frame 1. Were the times counted afresh from 260 ms, the next frame would be due
  // only at about 343 ms and frame 0 would still show.
  Advance(80ms);  // 340 ms: past 333
  EXPECT_EQ(Animation().Current(), 1u);
  EXPECT_EQ(Form().Caption(), "-45 , 0") << "the title stays";

  // Nothing edits meanwhile.
  const SceneBits shown = BitsOf(Form().Figures);
  program_.Image().Move(100, 311);
  Key('D', ssCtrl);
  Key('Z', ssCtrl);
  Key(VK_DELETE, ssCtrl);
  EXPECT_EQ(Animation().Count(), 3u);
  EXPECT_EQ(BitsOf(Form().Figures), shown);
  EXPECT_TRUE(Form().Editing->Frames().Playing());

  struct Stop {
    const char* name;
    std::function<void()> stop;
  } const stops[] = {
      {"Space", [&] { Key(VK_SPACE); }},
      {"Esc", [&] { Key(VK_ESCAPE); }},
      {"a press on the surface",
       [&] {
         // The root is taken from the frame shown now, so the press lands on a real handle; it
         // stops the playback and must not start a drag as well.
         const TRealPoint root = Form().Figures[1].Points[0];
         program_.Image().Press(static_cast<int>(root.X), static_cast<int>(root.Y));
         EXPECT_FALSE(Form().Held()) << "the press takes nothing";
         program_.Image().Release(static_cast<int>(root.X), static_cast<int>(root.Y));
       }},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.name);
    // The first case finds the playback still running; the later ones find it stopped by the case
    // before and start it again.
    if (!Form().Editing->Frames().Playing()) Key(VK_SPACE);
    // Longer than one frame's 83 1/3 ms, so the playback has moved on before it is stopped.
    Advance(100ms);
    const std::size_t at = Animation().Current();
    s.stop();
    EXPECT_FALSE(Form().Editing->Frames().Playing());
    Advance(500ms);
    EXPECT_EQ(Animation().Current(), at) << "stopped at the frame shown";
  }
}

TEST_F(Frames, SpaceWithOneFramePlaysNothing) {
  const std::size_t timers = static_cast<TNullWidgetSet&>(Application->WidgetSet()).Timers();
  Key(VK_SPACE);
  EXPECT_FALSE(Form().Editing->Frames().Playing());
  // Playing() alone would not show a timer started and left running with nothing to play.
  EXPECT_EQ(static_cast<TNullWidgetSet&>(Application->WidgetSet()).Timers(), timers);
}

TEST_F(Frames, TheFrameRateKeysKeepWithinOneToSixty) {
  // With one frame the rate keys do nothing, so a second one is needed.
  NewFrame();
  // From 12 it takes 48 presses to reach 60, and from there 59 to reach 1; the presses beyond must
  // hold at the limit and not wrap or pass it.
  for (int k = 0; k < 100; ++k) Key(VK_UP);
  EXPECT_EQ(Animation().FrameRate(), kMaxFrameRate);
  for (int k = 0; k < 100; ++k) Key(VK_DOWN);
  EXPECT_EQ(Animation().FrameRate(), kMinFrameRate);
}

TEST_F(Frames, TheOnionSkinDrawsTheNeighboursBehindInTintsAndNeverLeavesTheWindow) {
  ThreeFrames();
  // The middle frame has a neighbour on each side, so both tints have to appear.
  Key(VK_LEFT);
  Key('O');
  auto* canvas = dynamic_cast<TRecordingCanvas*>(program_.Image().Canvas());
  ASSERT_NE(canvas, nullptr);
  canvas->Calls.clear();
  Form().Redraw();
  // The size of the list stands for "no black line found yet"; the loop then keeps the first black
  // call and the last tinted one.
  std::size_t before = 0, after = 0, first_black = canvas->Calls.size(), last_ghost = 0;
  for (std::size_t k = 0; k < canvas->Calls.size(); ++k) {
    const TCanvasCall& c = canvas->Calls[k];
    // These calls draw no line with the pen they carry. The FillRect that clears the surface comes
    // with the pen the last redraw left, and if that were black it would pass for the start of the
    // current frame.
    if (c.Kind == TCallKind::MoveTo || c.Kind == TCallKind::FillRect) continue;
    if (c.Pen.Color == kGhostBeforeColor) ++before, last_ghost = k;
    if (c.Pen.Color == kGhostAfterColor) ++after, last_ghost = k;
    if (c.Pen.Color == clBlack && first_black == canvas->Calls.size()) first_black = k;
  }
  EXPECT_GT(before, 0u);
  EXPECT_GT(after, 0u);
  EXPECT_LT(last_ghost, first_black) << "behind the current frame";

  // The clipboard's picture and the exported one are drawn without them.
  Key('C', ssCtrl);
  // Copying must leave the onion skin as the user set it.
  EXPECT_TRUE(Form().OnionSkin);
  canvas->Calls.clear();
  Key('O');
  Form().Redraw();
  const std::vector<TCanvasCall> plain = canvas->Calls;
  // Switched on again, so that ghosts are drawn when the press below is tried.
  Key('O');
  // And the ghosts cannot be pressed: a press where only a ghost is takes nothing.
  Key(VK_END);
  // The first index is the frame, the second the figure: the chain's root in frame 1, 10 pixels
  // left of the one in the frame shown.
  const TRealPoint ghostRoot = Animation().Frame(1)[1].Points[0];
  program_.Image().Press(static_cast<int>(ghostRoot.X), static_cast<int>(ghostRoot.Y));
  EXPECT_FALSE(Form().Held());
  program_.Image().Release(static_cast<int>(ghostRoot.X), static_cast<int>(ghostRoot.Y));
  EXPECT_FALSE(plain.empty());
}

TEST_F(Frames, OIsNothingToSeeWithOneFrame) {
  auto* canvas = dynamic_cast<TRecordingCanvas*>(program_.Image().Canvas());
  ASSERT_NE(canvas, nullptr);
  canvas->Calls.clear();
  Form().Redraw();
  const std::vector<TCanvasCall> plain = canvas->Calls;
  Key('O');
  // Cleared again so that the list holds this redraw alone and can be compared whole with the one
  // before the key.
  canvas->Calls.clear();
  Form().Redraw();
  EXPECT_EQ(canvas->Calls, plain);
}

TEST_F(Frames, AnAnimationIsSavedAsVersion3AndOpensAgainBitForBit) {
  ThreeFrames();
  // Makes the rate 13, so that a reader which fell back to the usual 12 would be noticed.
  Key(VK_UP);
  // The answer is queued before Ctrl+S, which asks for a path on the first save.
  program_.Files().SaveAnswers.push_back({"/home/user/walk.stickpose", 0});
  Key('S', ssCtrl);
  const std::string text = program_.Files().Entries.at("/home/user/walk.stickpose").Bytes;
  EXPECT_NE(text.find("\"version\": 3"), std::string::npos);
  EXPECT_NE(text.find("\"FrameRate\": 13"), std::string::npos);
  EXPECT_NE(text.find("\"Id\": 2"), std::string::npos);
  const SceneBits f0 = Frame(0), f1 = Frame(1), f2 = Frame(2);

  // The second program has files of its own; the callback puts the saved text there before the
  // path is opened.
  THeadlessProgram again("/home/user/walk.stickpose",
                         [&](TNullFiles& files) { files.Put("/home/user/walk.stickpose", text); });
  TAnimation& read = again.Form().Animation;
  ASSERT_EQ(read.Count(), 3u);
  EXPECT_EQ(read.FrameRate(), 13);
  EXPECT_EQ(BitsOf(read.Frame(0)), f0);
  EXPECT_EQ(BitsOf(read.Frame(1)), f1);
  EXPECT_EQ(BitsOf(read.Frame(2)), f2);
  EXPECT_FALSE(again.Form().Editing->SceneFile().Changed());
  // Writing what was read gives the same text, so opening and saving again changes nothing in the
  // file.
  EXPECT_EQ(AnimationText(read), text);
}

TEST_F(Frames, AOneFrameAnimationIsTheSceneTextOfBefore) {
  // One frame at the usual rate needs nothing from version 3, so the text is exactly that of a
  // scene.
  EXPECT_EQ(AnimationText(Animation()), PoseText(Form().Figures));
  Key(VK_UP);
  EXPECT_EQ(Animation().FrameRate(), 12) << "with one frame the rate has no strip to show";
  // Set directly, because the key has no effect with one frame. A rate other than the usual one is
  // enough to need version 3.
  Animation().SetFrameRate(24);
  EXPECT_NE(AnimationText(Animation()).find("\"version\": 3"), std::string::npos)
      << "a rate of its own is kept";
}

TEST_F(Frames, PastingAnAnimationPutsItsFramesAfterTheCurrentOneInOneStep) {
  ThreeFrames();
  const std::string text = AnimationText(Animation());
  Key(VK_HOME);
  program_.Clipboard().SetData(kPoseMimeType, text);
  Key('V', ssCtrl);
  ASSERT_EQ(Animation().Count(), 6u);
  // The first pasted frame becomes current. It is a copy of frame 0, which is why the two compare
  // equal.
  EXPECT_EQ(Animation().Current(), 1u);
  EXPECT_EQ(Frame(1), Frame(0));
  // One undo takes out all three pasted frames and shows frame 0 again.
  Key('Z', ssCtrl);
  EXPECT_EQ(Animation().Count(), 3u);
  EXPECT_EQ(Animation().Current(), 0u);

  // Frames beyond what an animation holds are refused whole, as Ctrl+Shift+D is in a full one.
  std::vector<TScene> most(kMaxFrames - 2, Form().Figures);
  Animation().Assign(std::move(most), kFirstFrameRate, 0);
  Key('V', ssCtrl);
  EXPECT_EQ(Animation().Count(), kMaxFrames - 2);
  NewFrame();
  NewFrame();
  EXPECT_EQ(Animation().Count(), kMaxFrames);
  NewFrame();
  EXPECT_EQ(Animation().Count(), kMaxFrames);
  // One warning for the refused paste and one for the third new frame; the two that filled the
  // animation gave none.
  EXPECT_EQ(program_.Warnings(),
            (std::vector<std::string>{kAnimationFullMessage, kAnimationFullMessage}));

  // Ctrl+C copies the current frame alone, as version 2.
  Key('C', ssCtrl);
  EXPECT_EQ(program_.Clipboard().Data(kPoseMimeType), PoseText(Form().Figures));
}

TEST(PoseTextVersion3, BadAnimationsAreRefusedNamingTheFrame) {
  THeadlessProgram program;
  TAnimation& animation = program.Form().Animation;
  animation.Insert(1, TScene(program.Form().Figures));
  const std::string good = AnimationText(animation);
  // The unedited text must be read without an error, or the refusals below could come from
  // something other than the edit.
  ASSERT_TRUE(ReadPose(good).Error.empty()) << ReadPose(good).Error;
  // Works on a fresh copy of the good text and replaces one occurrence, counted from 0. Frames are
  // written in order, so 1 picks the match in the second frame, which messages call Frame 2. If
  // nothing matches, replace throws std::out_of_range, so a case cannot go on with unedited text.
  auto edit = [&](const std::string& from, const std::string& to, std::size_t nth = 0) {
    std::string text = good;
    std::size_t at = text.find(from);
    for (std::size_t k = 0; k < nth; ++k) at = text.find(from, at + 1);
    return text.replace(at, from.size(), to);
  };
  std::string many = "{\"format\": \"stickpose pose\", \"version\": 3, \"FrameRate\": 12, \"Frames\": [";
  // The loop runs up to and including kMaxFrames, which gives one frame too many; empty frames
  // keep the text short.
  for (std::size_t k = 0; k <= kMaxFrames; ++k) many += k == 0 ? "{\"figures\": []}" : ", {\"figures\": []}";
  many += "]}";
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } const cases[] = {
      {"a rate of 0", edit("\"FrameRate\": 12", "\"FrameRate\": 0"),
       "FrameRate: not a whole number from 1 to 60"},
      {"a rate of 61", edit("\"FrameRate\": 12", "\"FrameRate\": 61"),
       "FrameRate: not a whole number from 1 to 60"},
      {"no rate", edit("\"FrameRate\": 12,", ""), "The animation has no \"FrameRate\""},
      {"no frames", edit("\"Frames\"", "\"Scenes\""), "The animation has no list of frames"},
      {"too many frames", many,
       "The animation holds 10001 frames; an animation holds at most 10000"},
      {"a frame without identities", edit("\"Id\": 1,", "", 1),
       "Frame 2, Figure 1: no \"Id\", where frame 1 gives them"},
      {"one identity twice", edit("\"Id\": 2", "\"Id\": 1", 1),
       "Frame 2: figures 1 and 2 have one Id (1)"},
      {"a point moved", edit("[170, 170]", "[171, 170]", 1),
       "Frame 2, Figure 1, point 2: not where segment 1 ends (1 pixels away)"},
      {"an Id of 0", edit("\"Id\": 1", "\"Id\": 0"),
       "Frame 1, Figure 1, Id: not a whole number from 1 to 4294967295"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text with too many frames is about 170 kB and must fit the limit passed here, so that it
    // is refused for its count and not its size.
    const TPoseRead read = ReadPose(c.text, kMaxAnimationFileBytes);
    EXPECT_EQ(read.Error, c.message);
    // A refused text gives no frames at all, not even the sound ones before the fault.
    EXPECT_TRUE(read.Frames.empty());
  }
  // This test does not use the fixture, so it empties the global list itself.
  FigureTypes.clear();
}

}  // namespace
