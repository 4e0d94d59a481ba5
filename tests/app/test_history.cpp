// Undo, redo and cancel through the window's own events, on the backend with no display: every
// sequence ends on a pose that must equal, bit for bit, one recorded at the right moment, with the
// surface shown exactly as often as something changed and the title that goes with that pose.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ForgetsFigureTypes.h"
#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "History.h"
#include "Keyboard.h"
#include "RecordingCanvas.h"
#include "Unit1.h"

namespace {


struct Pose {
  std::vector<std::vector<TRealPoint>> Points;
  std::vector<std::vector<double>> Angles, Bends;
};

Pose PoseOf(const TScene& figures) {
  Pose p;
  for (const TFigure& f : figures) {
    p.Points.push_back(f.Points);
    p.Angles.push_back(f.Angles);
    p.Bends.push_back(f.Bends);
  }
  return p;
}

// Empty when the two poses are the same bit for bit; else the first difference.
std::string Difference(const Pose& want, const Pose& got) {
  std::ostringstream out;
  out.precision(17);
  if (want.Points.size() != got.Points.size()) return "a different number of figures";
  for (std::size_t f = 0; f < want.Points.size(); ++f) {
    const auto differ = [&](const char* what, std::size_t i, double w, double g) {
      out << "figure " << f << " " << what << " " << i << ": " << g << ", not " << w;
    };
    if (want.Points[f].size() != got.Points[f].size() ||
        want.Angles[f].size() != got.Angles[f].size()) {
      return "figure " + std::to_string(f) + " has other sizes";
    }
    for (std::size_t i = 0; i < want.Points[f].size(); ++i) {
      const TRealPoint w = want.Points[f][i], g = got.Points[f][i];
      if (!SameBits(w.X, g.X)) differ("X of vertex", i, w.X, g.X);
      if (!SameBits(w.Y, g.Y)) differ("Y of vertex", i, w.Y, g.Y);
      if (!out.str().empty()) return out.str();
    }
    for (std::size_t i = 0; i < want.Angles[f].size(); ++i) {
      if (!SameBits(want.Angles[f][i], got.Angles[f][i])) {
        differ("angle", i, want.Angles[f][i], got.Angles[f][i]);
      }
      if (!SameBits(want.Bends[f][i], got.Bends[f][i])) {
        differ("bend", i, want.Bends[f][i], got.Bends[f][i]);
      }
      if (!out.str().empty()) return out.str();
    }
  }
  return {};
}

void Key(THeadlessProgram& program, int key, TShiftState shift) {
  program.Window().KeyPress(key, shift);
  program.Window().KeyRelease(key, shift);
}

void Drag(THeadlessProgram& program, int fromX, int fromY, int toX, int toY) {
  program.Image().Press(fromX, fromY);
  program.Image().Move(toX, toY);
  program.Image().Release(toX, toY);
}

Pose Now(THeadlessProgram& program) { return PoseOf(program.Form().Figures); }

// Each test starts its programs itself: a table row needs a fresh one.
class History : public ForgetsFigureTypes<> {
 protected:
};

// One thing the user does in a sequence. Undo, redo and Esc say how often the surface must be
// shown for them; Mark records the pose that a later row names by its number.
struct Act {
  enum Kind { kMark, kDrag, kPress, kMove, kRelease, kCapsLock, kUndo, kRedo, kEsc } kind;
  int x = 0, y = 0, toX = 0, toY = 0;
  int paints = 0;
};
Act Mark() { return {Act::kMark}; }
Act Drag(int x, int y, int toX, int toY) { return {Act::kDrag, x, y, toX, toY}; }
Act Press(int x, int y) { return {Act::kPress, x, y}; }
Act Move(int x, int y) { return {Act::kMove, x, y}; }
Act Release(int x, int y) { return {Act::kRelease, x, y}; }
Act CapsLock(bool down) { return {Act::kCapsLock, down}; }
Act Undo(int paints) { return {Act::kUndo, 0, 0, 0, 0, paints}; }
Act Redo(int paints) { return {Act::kRedo, 0, 0, 0, 0, paints}; }
Act Esc(int paints) { return {Act::kEsc, 0, 0, 0, 0, paints}; }

// The chain's first joint starts on (63, 310); turned towards (40, 280) it lands on
// (47.48, 272.52), under pixel (47, 273), and turned on from there towards (10, 250) it points
// straight up. The roots are on (10, 310) and (170, 170); the chain's vertices are all on whole
// pixels at the start, so a root drag there and back puts every value back exactly, and so does a
// turn there and back. The title goes with the pose: undo shows the title from before the step,
// redo the one from after it, Esc the one from the press.
TEST_F(History, SequencesEndOnTheRightPoseBitForBit) {
  struct Case {
    const char* name;
    std::vector<Act> acts;
    int pose;  // the Mark, by number, that the final pose must equal
    const char* caption;
  };
  const Case cases[] = {
      {"a drag, then undo", {Mark(), Drag(63, 310, 40, 280), Undo(1)}, 0, "Form1"},
      {"undo, then redo", {Mark(), Drag(63, 310, 40, 280), Mark(), Undo(1), Redo(1)}, 1, "-45 , 0"},
      {"two drags, undo twice, redo once",
       {Mark(), Drag(63, 310, 40, 280), Mark(), Drag(47, 273, 10, 250), Undo(1), Undo(1), Redo(1)},
       1,
       "-45 , 0"},
      {"undo with nothing left to undo",
       {Mark(), Drag(63, 310, 40, 280), Undo(1), Undo(0)},
       0,
       "Form1"},
      {"redo with nothing left to redo",
       {Drag(63, 310, 40, 280), Mark(), Undo(1), Redo(1), Redo(0)},
       0,
       "-45 , 0"},
      {"a new drag after an undo drops the redo",
       {Drag(63, 310, 40, 280), Undo(1), Drag(170, 170, 180, 160), Mark(), Redo(0)},
       0,
       "Form1"},
      {"a click with no move adds no step",
       {Mark(), Drag(63, 310, 40, 280), Press(47, 273), Release(47, 273), Undo(1)},
       0,
       "Form1"},
      {"a drag back to its start adds no step",
       {Mark(), Press(10, 310), Move(30, 300), Move(10, 310), Release(10, 310), Undo(0)},
       0,
       "Form1"},
      {"Esc mid-drag",
       {Mark(), Press(63, 310), Move(40, 280), Esc(1), Release(40, 280), Undo(0)},
       0,
       "Form1"},
      {"Esc twice, and moves after Esc",
       {Mark(), Press(63, 310), Move(40, 280), Esc(1), Esc(0), Move(20, 250), Move(63, 200),
        Release(63, 200), Undo(0)},
       0,
       "Form1"},
      {"Esc with nothing held", {Drag(63, 310, 40, 280), Mark(), Esc(0)}, 0, "-45 , 0"},
      {"undo and redo while held are ignored",
       {Drag(63, 310, 40, 280), Drag(47, 273, 10, 250), Undo(1), Mark(), Press(47, 273), Undo(0),
        Redo(0), Release(47, 273), Undo(1), Redo(1)},
       0,
       "-45 , 0"},
      // Esc leaves the redo as it was.
      {"Esc after an undo, mid-drag",
       {Mark(), Drag(63, 310, 40, 280), Undo(1), Press(63, 310), Move(80, 330), Esc(1), Redo(1),
        Undo(1)},
       0,
       "Form1"},
      {"Esc puts back the title of the press",
       {Drag(63, 310, 40, 280), Mark(), Press(47, 273), Move(10, 250), Esc(1)},
       0,
       "-45 , 0"},
      {"Esc after an undo shows the title from before the undone step",
       {Drag(63, 310, 40, 280), Mark(), Drag(47, 273, 10, 250), Undo(1), Press(47, 273),
        Move(80, 330), Esc(1)},
       0,
       "-45 , 0"},
      // A turn there and back changes no bit, so it is no step, but it shows its readout; the
      // next step begins with that title.
      {"the title before a step is the one at its press",
       {Mark(), Press(63, 310), Move(40, 280), Move(63, 310), Release(63, 310), Undo(0),
        Drag(63, 310, 40, 280), Undo(1)},
       0,
       "0 , 0"},
      {"a bend undone",
       {Mark(), CapsLock(true), Drag(63, 310, 40, 280), CapsLock(false), Undo(1)},
       0,
       "Form1"},
      {"a bend undone and redone",
       {CapsLock(true), Drag(63, 310, 40, 280), CapsLock(false), Mark(), Undo(1), Redo(1)},
       0,
       "0 , -90"},
      {"a root move undone", {Mark(), Drag(170, 170, 180, 160), Undo(1)}, 0, "Form1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THeadlessProgram fresh;
    std::vector<Pose> marks;
    for (std::size_t i = 0; i < c.acts.size(); ++i) {
      SCOPED_TRACE("act " + std::to_string(i));
      const Act& a = c.acts[i];
      TNullImagePeer& image = fresh.Image();
      const int paints = image.Paints();
      switch (a.kind) {
        case Act::kMark:
          marks.push_back(Now(fresh));
          break;
        case Act::kDrag:
          image.Press(a.x, a.y);
          ASSERT_NE(fresh.Form().Grip, GripNone) << "no handle at the drag's start";
          image.Move(a.toX, a.toY);
          image.Release(a.toX, a.toY);
          break;
        case Act::kPress:
          image.Press(a.x, a.y);
          ASSERT_NE(fresh.Form().Grip, GripNone) << "no handle under the press";
          break;
        case Act::kMove:
          image.Move(a.x, a.y);
          break;
        case Act::kRelease:
          image.Release(a.x, a.y);
          break;
        case Act::kCapsLock:
          if (a.x != 0) {
            fresh.Window().KeyPress(VK_CAPITAL);
          } else {
            fresh.Window().KeyRelease(VK_CAPITAL);
          }
          break;
        case Act::kUndo:
        case Act::kRedo:
        case Act::kEsc: {
          const int key = a.kind == Act::kEsc ? VK_ESCAPE : a.kind == Act::kUndo ? 'Z' : 'Y';
          const TShiftState shift = a.kind == Act::kEsc ? 0 : ssCtrl;
          fresh.Window().KeyPress(key, shift);
          fresh.Window().KeyRelease(key, shift);
          EXPECT_EQ(image.Paints() - paints, a.paints);
          if (a.kind == Act::kEsc) {
            EXPECT_EQ(fresh.Form().Grip, GripNone);
          }
          break;
        }
      }
    }
    ASSERT_LT(static_cast<std::size_t>(c.pose), marks.size());
    EXPECT_EQ(Difference(marks[static_cast<std::size_t>(c.pose)], Now(fresh)), "");
    EXPECT_EQ(fresh.Form().Caption(), c.caption);
    EXPECT_EQ(fresh.Window().Title(), c.caption);
  }
}

// The pointer stays where it is while a key cancels a drag or moves the handles under it; its
// shape follows at once, not at the next mouse move. The chain's first joint turned towards
// (40, 280) lands at (47, 273).
TEST_F(History, ThePointerShapeFollowsEscUndoAndRedo) {
  THeadlessProgram program;
  TNullImagePeer& image = program.Image();
  const auto key = [&](int k, TShiftState shift) {
    program.Window().KeyPress(k, shift);
    program.Window().KeyRelease(k, shift);
  };
  image.Press(63, 310);
  image.Move(40, 280);
  ASSERT_EQ(image.Cursor(), crClosedHand);
  key(VK_ESCAPE, 0);
  EXPECT_EQ(image.Cursor(), crArrow) << "after Esc, over no handle";
  image.Release(40, 280);

  image.Press(63, 310);
  image.Move(47, 273);
  image.Release(47, 273);
  ASSERT_EQ(image.Cursor(), crOpenHand);
  key('Z', ssCtrl);
  EXPECT_EQ(image.Cursor(), crArrow) << "after undo, the handle gone from under the pointer";
  key('Y', ssCtrl);
  EXPECT_EQ(image.Cursor(), crOpenHand) << "after redo, the handle back under it";
}

// The oldest steps go first: of 10,001 steps 10,000 can be undone, back to the pose after the
// first, and every undo on the way puts back the pose from before its step.
TEST_F(History, KeepsTheLastTenThousandSteps) {
  ASSERT_EQ(kHistorySteps, 10000u);
  THeadlessProgram program;
  auto& recording = static_cast<TRecordingCanvas&>(*program.Image().Canvas());
  std::vector<Pose> poses{Now(program)};
  // The chain's root, one pixel right per drag, so that every pose differs from every other.
  for (int x = 10; x <= 10 + 10000; ++x) {
    Drag(program, x, 310, x + 1, 310);
    poses.push_back(Now(program));
    recording.Calls.clear();
  }
  for (std::size_t k = poses.size() - 2; k >= 1; --k) {
    const int paints = program.Image().Paints();
    Key(program, 'Z', ssCtrl);
    recording.Calls.clear();
    ASSERT_EQ(program.Image().Paints(), paints + 1);
    ASSERT_EQ(Difference(poses[k], Now(program)), "") << "undo back to pose " << k;
  }
  const int paints = program.Image().Paints();
  Key(program, 'Z', ssCtrl);
  EXPECT_EQ(program.Image().Paints(), paints) << "the first step was dropped";
  EXPECT_EQ(Difference(poses[1], Now(program)), "");
  EXPECT_EQ(program.Form().Caption(), "Form1");
}

// Which keys are history keys, whatever Caps Lock and Shift do; none of them changes the held
// state that bending reads.
TEST_F(History, KeysWorkWhateverCapsLockAndShiftAndChangeNoHeldKey) {
  enum Effect { kNone, kUndo, kRedo };
  struct Case {
    const char* name;
    int key;
    TShiftState shift;
    bool capsHeld, capsLit;
    Effect effect;
  };
  const Case cases[] = {
      {"Ctrl+Z", 'Z', ssCtrl, false, false, kUndo},
      {"Ctrl+Z, Caps Lock lit", 'Z', ssCtrl, false, true, kUndo},
      {"Ctrl+Z, Caps Lock held", 'Z', ssCtrl, true, true, kUndo},
      {"Ctrl+Shift+Z", 'Z', ssCtrl | ssShift, false, false, kRedo},
      {"Ctrl+Shift+Z, Caps Lock held", 'Z', ssCtrl | ssShift, true, false, kRedo},
      {"Ctrl+Y", 'Y', ssCtrl, false, true, kRedo},
      {"Z alone", 'Z', 0, false, false, kNone},
      {"Shift+Z", 'Z', ssShift, false, false, kNone},
      {"Ctrl+Alt+Z", 'Z', ssCtrl | ssAlt, false, false, kNone},
      {"Ctrl+Shift+Y", 'Y', ssCtrl | ssShift, false, false, kNone},
      {"Ctrl+X", 'X', ssCtrl, false, false, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THeadlessProgram fresh;
    const Pose start = Now(fresh);
    Drag(fresh, 63, 310, 40, 280);
    const Pose dragged = Now(fresh);
    // Undo, or redo, has something to do.
    if (c.effect == kRedo) Key(fresh, 'Z', ssCtrl);

    SetKeyToggled(VK_CAPITAL, c.capsLit);
    TNullFormPeer& window = fresh.Window();
    if (c.capsHeld) window.KeyPress(VK_CAPITAL);
    if (c.shift & ssShift) window.KeyPress(VK_SHIFT, ssShift);
    const Pose before = Now(fresh);
    const int paints = fresh.Image().Paints();
    window.KeyPress(c.key, c.shift);
    window.KeyRelease(c.key, c.shift);
    if (c.shift & ssShift) window.KeyRelease(VK_SHIFT, 0);
    EXPECT_FALSE(KeyHeld(VK_SHIFT));
    EXPECT_EQ(KeyHeld(VK_CAPITAL), c.capsHeld);
    if (c.capsHeld) window.KeyRelease(VK_CAPITAL);

    const Pose& want = c.effect == kUndo ? start : c.effect == kRedo ? dragged : before;
    EXPECT_EQ(Difference(want, Now(fresh)), "");
    EXPECT_EQ(fresh.Image().Paints() - paints, c.effect == kNone ? 0 : 1);
    SetKeyToggled(VK_CAPITAL, false);
  }
}

// A change outside a drag, as a paste makes it, is one step; one that changes no bit is none; one
// made during a drag belongs to the drag's step, and Esc takes it back with the drag.
TEST_F(History, AChangeOutsideADragIsOneStep) {
  THeadlessProgram program;
  TWindowHistory& history = program.Form().Editing->History();
  const auto paste = [&](double bend) {
    history.RecordChange([&] { program.Form().Figures[0].Bends[3] = bend; });
  };
  const Pose start = Now(program);
  paste(0.25);
  const Pose pasted = Now(program);
  paste(0.25);
  EXPECT_EQ(history.History().UndoCount(), 1u) << "the same value again changes no bit";
  Key(program, 'Z', ssCtrl);
  EXPECT_EQ(Difference(start, Now(program)), "");
  Key(program, 'Y', ssCtrl);
  EXPECT_EQ(Difference(pasted, Now(program)), "");

  program.Image().Press(63, 310);
  program.Image().Move(40, 280);
  paste(-0.5);
  Key(program, VK_ESCAPE, 0);
  EXPECT_EQ(Difference(pasted, Now(program)), "") << "Esc puts back the pose of the press";
  program.Image().Release(40, 280);
  EXPECT_EQ(history.History().UndoCount(), 1u);

  program.Image().Press(63, 310);
  program.Image().Move(40, 280);
  paste(-0.5);
  program.Image().Release(40, 280);
  EXPECT_EQ(history.History().UndoCount(), 2u);
  Key(program, 'Z', ssCtrl);
  EXPECT_EQ(Difference(pasted, Now(program)), "") << "one undo takes back the drag and the paste";
}

// Beyond its bytes the history drops its oldest steps, as it does beyond its count: what is left
// undoes bit for bit, and its memory stops growing. A step larger than all the bytes is kept alone.
TEST_F(History, KeepsWithinItsBytes) {
  THeadlessProgram program;
  TScene scene = program.Form().Figures;
  TSceneHistory history(1000, 20000);
  TSceneCopy before;
  std::vector<Pose> poses{PoseOf(scene)};
  std::size_t full = 0;
  for (int k = 0; k < 200; ++k) {
    before.Take(scene);
    scene[1].MoveBy({1, 0});
    ASSERT_TRUE(history.Record(before, scene, "", ""));
    poses.push_back(PoseOf(scene));
    if (k == 99) full = history.MemoryBytes();
  }
  EXPECT_EQ(history.MemoryBytes(), full) << "it grew once it was full";
  const std::size_t kept = history.UndoCount();
  ASSERT_GT(kept, 10u);
  ASSERT_LT(kept, 100u);
  std::string_view title;
  for (std::size_t k = 1; k <= kept; ++k) {
    ASSERT_TRUE(history.Undo(scene, title));
    ASSERT_EQ(Difference(poses[poses.size() - 1 - k], PoseOf(scene)), "") << "undo " << k;
  }
  EXPECT_FALSE(history.Undo(scene, title));

  TSceneHistory small(10, 100);
  for (int k = 0; k < 3; ++k) {
    before.Take(scene);
    scene[0].MoveBy({0, 1});
    ASSERT_TRUE(small.Record(before, scene, "", ""));
    EXPECT_EQ(small.UndoCount(), 1u);
  }
}

// A step counts the tie it took the scene to, and gives back what it counted when it goes, though
// a save wrote another text into the tie since (the steps share it): the bytes held end as they
// would without that step, never off by the difference.
TEST_F(History, AStepGivesBackTheBytesItCountedThoughItsTieChangedSince) {
  THeadlessProgram program;
  TScene scene = program.Form().Figures;
  TSceneCopy before;
  const auto step = [&](TSceneHistory& history, TTie tie) {
    before.Take(scene);
    scene[1].MoveBy({1, 0});
    ASSERT_TRUE(history.Record(before, scene, "", "", {}, std::move(tie)));
  };
  TSceneHistory history(2);
  TTie tie = std::make_shared<TFileTie>(TFileTie{"/a.stickpose", std::string(100, 'x'), {}, false});
  step(history, tie);
  const std::size_t opened = history.MemoryBytes();
  EXPECT_GT(opened, 100u) << "the tie's text is not counted";
  tie->Saved = std::string(5000, 'y');  // a save of a larger scene since
  step(history, {});
  step(history, {});  // the step with the tie goes
  TSceneHistory plain(2);
  scene = program.Form().Figures;
  step(plain, {});
  step(plain, {});
  step(plain, {});
  EXPECT_EQ(history.MemoryBytes(), plain.MemoryBytes());
}

}  // namespace
