// Scenes of the user's own, on the window started headless: which figure the keys and the wheel
// act on, what each key and notch does, the limit of 100 figures, and that every change is one
// step that undo takes back and redo brings back, bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ForgetsFigureTypes.h"
#include "BuiltinTypes.h"
#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "History.h"
#include "Keyboard.h"
#include "PoseText.h"
#include "RecordingCanvas.h"
#include "Scene.h"
#include "SceneBits.h"
#include "SceneEditing.h"
#include "Unit1.h"

namespace {

using Snapshot = SceneBits;
Snapshot Take(const TScene& scene) { return BitsOf(scene); }
Snapshot Take(const TFigure& f) { return BitsOf(f); }

class Scenes : public ForgetsFigureTypes<> {
 protected:

  TForm1& Form() { return program.Form(); }
  TScene& Figures() { return program.Form().Figures; }
  const TSceneHistory& History() { return Form().Editing->History().History(); }
  Snapshot Now() { return Take(Figures()); }
  // The pointer over the surface at (x, y), no button held.
  void PointAt(int x, int y) { program.Image().Move(x, y); }
  void Key(int key, TShiftState shift = 0) {
    program.Window().KeyPress(key, shift);
    program.Window().KeyRelease(key, shift);
  }
  void KeyAt(int x, int y, int key, TShiftState shift = 0) {
    PointAt(x, y);
    Key(key, shift);
  }
  void Wheel(int x, int y, int delta) { program.Image().Wheel(x, y, delta); }
  // Keeps the recording canvas from growing over a long test.
  void Forget() { static_cast<TRecordingCanvas&>(*program.Image().Canvas()).Calls.clear(); }

  THeadlessProgram program;
};

// The start-up scene: the manikin's torso is a pen 20 wide along x = 170 from y = 80 to 170, the
// chain a pen 6 wide along y = 310 from x = 10 to 328, with its joints on whole pixels.
TEST_F(Scenes, TheFigureUnderThePointer) {
  // A second chain over the first, 2 pixels lower, drawn on top of it.
  Figures().push_back(NewFigure(ChainType, 1, Point(10, 312)));
  struct Case {
    const char* name;
    TPoint p;
    int figure;
  };
  const Case cases[] = {
      {"on the torso", {175, 120}, 0},
      {"3 beyond the torso's edge", {183, 120}, 0},
      {"4 beyond it", {184, 120}, -1},
      {"inside the head's disc", {170, 48}, 0},
      {"on both chains: the one drawn last", {100, 311}, 2},
      {"3 below the lower chain's edge", {100, 318}, 2},
      {"3 above the upper chain's edge", {100, 304}, 1},
      {"4 above it", {100, 303}, -1},
      {"on both chains' first joints: the one a press takes", {63, 311}, 1},
      {"the lower chain's joint alone", {63, 316}, 2},
      {"the manikin's root, over the thighs", {170, 172}, 0},
      {"far from everything", {300, 50}, -1},
      {"off the surface", {-400, 310}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FigureUnder(Figures(), c.p), c.figure);
  }
  // A figure whose segments have no width draws nothing, and only its handles count.
  TSceneFigure bare = NewFigure(ChainType, 1, Point(10, 200));
  FigureTypes.push_back(FigureTypes[ChainType]);
  for (TSegmentStruct& s : FigureTypes.back().Segments) s.Width = 0;
  bare.TypeIndex = 2;
  Figures() = {bare};
  EXPECT_EQ(FigureUnder(Figures(), Point(40, 200)), -1);
  EXPECT_EQ(FigureUnder(Figures(), Point(63, 201)), 0) << "its first joint";
}

TEST_F(Scenes, WhichKeysShapeTheScene) {
  enum Effect { kNone, kDuplicate, kManikin, kChain, kRemove };
  struct Case {
    const char* name;
    int key;
    TShiftState shift;
    Effect effect;
  };
  const Case cases[] = {
      {"Ctrl+D", 'D', ssCtrl, kDuplicate},
      {"D", 'D', 0, kNone},
      {"Ctrl+Shift+D", 'D', ssCtrl | ssShift, kNone},
      {"Ctrl+Alt+D", 'D', ssCtrl | ssAlt, kNone},
      {"Ctrl+N", 'N', ssCtrl, kManikin},
      {"Ctrl+Shift+N", 'N', ssCtrl | ssShift, kChain},
      {"Ctrl+Alt+N", 'N', ssCtrl | ssAlt, kNone},
      {"Shift+N", 'N', ssShift, kNone},
      {"Delete", VK_DELETE, 0, kRemove},
      {"BackSpace", VK_BACK, 0, kRemove},
      {"Shift+Delete", VK_DELETE, ssShift, kNone},
      {"Ctrl+BackSpace", VK_BACK, ssCtrl, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THeadlessProgram fresh;
    TScene& figures = fresh.Form().Figures;
    const TSceneFigure chain = figures[1];
    fresh.Image().Move(100, 311);  // over the chain's stroke
    const int paints = fresh.Image().Paints();
    fresh.Window().KeyPress(c.key, c.shift);
    switch (c.effect) {
      case kNone:
        EXPECT_EQ(figures.size(), 2u);
        EXPECT_EQ(fresh.Image().Paints(), paints);
        break;
      case kDuplicate: {
        ASSERT_EQ(figures.size(), 3u);
        TFigure moved = chain;
        moved.MoveBy({20, 20});
        EXPECT_EQ(Take(figures[2]), Take(moved)) << "the copy, 20 right and 20 down, last";
        break;
      }
      case kManikin:
      case kChain: {
        ASSERT_EQ(figures.size(), 3u);
        const bool manikin = c.effect == kManikin;
        EXPECT_EQ(Take(figures[2]), Take(NewFigure(manikin ? ManikinType : ChainType,
                                                   manikin ? 1.4f : 1.0f, Point(100, 311))));
        EXPECT_EQ(figures[2].Points[0], (TRealPoint{100, 311})) << "its root at the pointer";
        break;
      }
      case kRemove:
        ASSERT_EQ(figures.size(), 1u);
        EXPECT_EQ(figures[0].TypeIndex, ManikinType);
        break;
    }
    if (c.effect != kNone) {
      EXPECT_EQ(fresh.Image().Paints(), paints + 1);
    }
    EXPECT_EQ(fresh.Form().Caption(), "Form1");
  }
  FigureTypes.clear();
}

// Made where the window makes its own, a new manikin and a new chain are the start-up ones, bit
// for bit.
TEST_F(Scenes, NewFiguresAreMadeAsTheWindowMakesItsOwn) {
  KeyAt(170, 170, 'N', ssCtrl);
  KeyAt(10, 310, 'N', ssCtrl | ssShift);
  ASSERT_EQ(Figures().size(), 4u);
  EXPECT_EQ(Take(Figures()[2]), Take(Figures()[0]));
  EXPECT_EQ(Take(Figures()[3]), Take(Figures()[1]));
  EXPECT_EQ(Figures()[2].Scale, 1.4f);
  // The pointer is over the new chain's root handle, so it shows the open hand at once.
  EXPECT_EQ(program.Image().Cursor(), crOpenHand);
}

TEST_F(Scenes, KeysNeedThePointerOnTheSurfaceAndNoHandleHeld) {
  const Snapshot start = Now();
  const int paints = program.Image().Paints();
  Key('N', ssCtrl);
  EXPECT_EQ(Now(), start) << "before the pointer was ever seen";
  PointAt(100, 311);
  program.Image().Leave();
  Key('N', ssCtrl);
  Key(VK_DELETE);
  EXPECT_EQ(Now(), start) << "the pointer left the surface";

  program.Image().Press(10, 310);  // the chain's root
  program.Image().Move(-20, 310);  // off the surface, held
  program.Image().Move(100, 311);
  Key('D', ssCtrl);
  Key('N', ssCtrl);
  Key('N', ssCtrl | ssShift);
  Key(VK_DELETE);
  Key(VK_BACK);
  Wheel(100, 311, 120);
  EXPECT_EQ(Figures().size(), 2u);
  EXPECT_EQ(Figures()[1].Scale, 1.0f) << "the wheel while a handle is held";
  program.Image().Release(100, 311);
  EXPECT_EQ(History().UndoCount(), 1u) << "only the drag";
  EXPECT_EQ(program.Image().Paints(), paints + 2) << "only the drag's moves";
}

// The wheel, the keys and the figure under the pointer agree on where the surface ends: a chain
// along an edge is within reach of the pointer 2 pixels beyond it, yet off the surface neither
// the wheel nor a key acts on it; on the edge's last pixels both do.
TEST_F(Scenes, TheWheelLikeTheKeysActsOnlyOnTheSurface) {
  struct Case {
    const char* name;
    TPoint root;  // of a chain pointing right
    TPoint off, on;
  };
  const Case cases[] = {
      {"below the surface", {10, 339}, {100, 341}, {100, 339}},
      {"above it", {10, 0}, {100, -2}, {100, 0}},
      {"left of it", {0, 200}, {-2, 200}, {0, 200}},
      {"right of it", {22, 100}, {341, 100}, {339, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THeadlessProgram p;
    TScene& scene = p.Form().Figures;
    scene.push_back(NewFigure(ChainType, 1, c.root));
    ASSERT_EQ(FigureUnder(scene, c.off), 2) << "the chain is not within reach off the surface";
    const Snapshot start = BitsOf(scene);
    const int paints = p.Image().Paints();
    p.Image().Wheel(c.off.X, c.off.Y, kWheelNotch);
    p.Image().Move(c.off.X, c.off.Y);
    p.Window().KeyPress(VK_DELETE, 0);
    p.Window().KeyRelease(VK_DELETE, 0);
    EXPECT_EQ(BitsOf(scene), start);
    EXPECT_EQ(p.Image().Paints(), paints);
    p.Image().Wheel(c.on.X, c.on.Y, kWheelNotch);
    EXPECT_EQ(scene.back().Scale, ScaleByNotches(1, 1)) << "the wheel on the edge";
    p.Image().Move(c.on.X, c.on.Y);
    p.Window().KeyPress(VK_DELETE, 0);
    p.Window().KeyRelease(VK_DELETE, 0);
    EXPECT_EQ(scene.size(), 2u) << "Delete on the edge";
  }
}

// A box or a dialog takes the pointer from the surface and gives it back with no event; the
// window asks where the pointer is, so keys work at once after the box, and a pointer that went
// away meanwhile counts as away.
TEST_F(Scenes, KeysWorkAtOnceAfterABoxOrADialogCloses) {
  struct Case {
    const char* name;
    int key;
    TShiftState shift;
  };
  const Case cases[] = {
      {"the warning of a bad paste", 'V', ssCtrl},
      {"the open dialog, cancelled", 'O', ssCtrl},
  };
  program.Clipboard().SetData("text/plain", "hello");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t figures = Figures().size();
    KeyAt(100, 311, c.key, c.shift);  // on the chain
    Key('D', ssCtrl);
    EXPECT_EQ(Figures().size(), figures + 1) << "Ctrl+D at once after the box";
    for (int i = 0; i < 5; ++i) Key('N', ssCtrl);
    EXPECT_EQ(Figures().size(), figures + 6) << "Ctrl+N again and again";
  }
  EXPECT_EQ(program.Warnings().size(), 1u);

  Key('V', ssCtrl);
  program.Image().SetServerPointer(std::nullopt);  // moved off the window while the box was up
  const std::size_t figures = Figures().size();
  const Snapshot before = Now();
  Key('N', ssCtrl);
  EXPECT_EQ(Now(), before) << "the pointer went away under the box";
  program.Image().SetServerPointer(Point(100, 311));
  Key('N', ssCtrl);
  EXPECT_EQ(Figures().size(), figures + 1) << "and came back";
}

// Any figure may go, the built-in two included; the empty surface is white, and a press or a key
// there finds nothing.
TEST_F(Scenes, EveryFigureMayGo) {
  KeyAt(175, 120, VK_DELETE);
  KeyAt(100, 311, VK_BACK);
  EXPECT_TRUE(Figures().empty());
  Forget();
  program.Image().Press(170, 170);
  program.Image().Move(180, 180);
  program.Image().Release(180, 180);
  KeyAt(100, 311, 'D', ssCtrl);
  KeyAt(100, 311, VK_DELETE);
  Wheel(100, 311, 120);
  EXPECT_TRUE(Figures().empty());
  EXPECT_EQ(Form().Grip, GripNone);
  EXPECT_TRUE(static_cast<TRecordingCanvas&>(*program.Image().Canvas()).Calls.empty());
  Key('Z', ssCtrl);
  ASSERT_EQ(Figures().size(), 1u);
  EXPECT_EQ(Figures()[0].TypeIndex, ChainType);
}

TEST_F(Scenes, AtMostOneHundredFigures) {
  for (int k = 2; k < 99; ++k) KeyAt(20 + 3 * k, 40, 'N', ssCtrl | ssShift);
  KeyAt(300, 200, 'N', ssCtrl | ssShift);  // the last, where no other has a handle
  ASSERT_EQ(Figures().size(), 100u);
  ASSERT_TRUE(program.Warnings().empty());
  const Snapshot full = Now();
  const std::size_t steps = History().UndoCount();
  const int paints = program.Image().Paints();
  KeyAt(100, 311, 'N', ssCtrl);
  KeyAt(100, 311, 'N', ssCtrl | ssShift);
  KeyAt(100, 311, 'D', ssCtrl);
  KeyAt(250, 150, 'D', ssCtrl);  // over nothing: nothing to copy, nothing to refuse
  const std::vector<std::string> refused(3, kSceneFullMessage);
  EXPECT_EQ(program.Warnings(), refused);
  EXPECT_EQ(Now(), full);
  EXPECT_EQ(History().UndoCount(), steps);
  EXPECT_EQ(program.Image().Paints(), paints);

  // The last figure is taken and moved by its root like the first.
  program.Image().Press(300, 200);
  EXPECT_EQ(Form().GripFigure, 99);
  program.Image().Move(300, 220);
  program.Image().Release(300, 220);
  EXPECT_EQ(Figures()[99].Points[0], (TRealPoint{300, 220}));
  KeyAt(100, 311, VK_DELETE);
  KeyAt(100, 311, 'N', ssCtrl);
  EXPECT_EQ(Figures().size(), 100u);
  EXPECT_EQ(program.Warnings().size(), 3u);
}

// Each change is one step: undo takes the scenes back one by one to the start, redo brings them
// all back, bit for bit, and the title stays "Form1" throughout.
TEST_F(Scenes, EveryChangeIsOneStepThatUndoTakesBackAndRedoBringsBack) {
  std::vector<Snapshot> scenes{Now()};
  const auto step = [&](auto&& change) {
    change();
    scenes.push_back(Now());
    ASSERT_NE(scenes.back(), scenes[scenes.size() - 2]);
    ASSERT_EQ(History().UndoCount(), scenes.size() - 1);
  };
  step([&] { KeyAt(100, 311, 'D', ssCtrl); });
  step([&] { KeyAt(250, 60, 'N', ssCtrl); });
  step([&] { KeyAt(250, 60, 'N', ssCtrl | ssShift); });
  step([&] { KeyAt(175, 120, VK_DELETE); });  // the first figure: the rest move down one
  step([&] { KeyAt(100, 311, VK_BACK); });
  step([&] { Wheel(270, 60, 240); });  // the last chain, drawn over the manikin there
  Key(VK_ESCAPE);                      // nothing held: no step, the same scene
  EXPECT_EQ(Now(), scenes.back());
  EXPECT_EQ(History().UndoCount(), scenes.size() - 1);
  ASSERT_EQ(Figures().size(), 3u);
  EXPECT_EQ(Figures()[2].Scale, ScaleByNotches(1, 2));
  for (std::size_t k = scenes.size() - 1; k-- > 0;) {
    const int paints = program.Image().Paints();
    Key('Z', ssCtrl);
    EXPECT_EQ(Now(), scenes[k]) << "undone back to scene " << k;
    EXPECT_EQ(program.Image().Paints(), paints + 1);
  }
  for (std::size_t k = 1; k < scenes.size(); ++k) {
    Key('Y', ssCtrl);
    EXPECT_EQ(Now(), scenes[k]) << "redone up to scene " << k;
  }
  EXPECT_EQ(Form().Caption(), "Form1");
  EXPECT_EQ(program.Window().Title(), "Form1");
}

// A notch is 120 units, and finer turns add up; each scales about the root by 2^(1/4), as a scale
// is set at start-up, within a quarter and 8.
TEST_F(Scenes, TheWheelScalesTheFigureUnderThePointer) {
  const TSceneFigure manikin = Figures()[0];
  const TSceneFigure chain = Figures()[1];
  const auto scaled = [&](float scale) {
    TFigure f = chain;
    f.SetScale(scale);
    return Take(f);
  };
  const float up = static_cast<float>(1.189207115002721066717499970560475915L);
  EXPECT_EQ(ScaleByNotches(1, 1), up);
  EXPECT_EQ(ScaleByNotches(1.4f, -1),
            static_cast<float>(1.4f / 1.189207115002721066717499970560475915L));

  struct Turn {
    const char* name;
    int delta;
    float scale;  // of the chain after it
  };
  const Turn turns[] = {
      {"a notch away from the user", 120, up},
      {"half a notch", 60, up},
      {"and another half", 60, ScaleByNotches(1, 2)},
      {"a hair short of a notch back", -119, ScaleByNotches(1, 2)},
      {"one more unit", -1, up},
      {"twenty notches at once: 8 at most", 2400, 8},
      {"beyond 8", 120, 8},
      {"forty back: a quarter at least", -4800, 0.25f},
  };
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.name);
    Wheel(20, 310, t.delta);
    EXPECT_EQ(Take(Figures()[1]), scaled(t.scale));
    EXPECT_EQ(Figures()[1].Points[0], chain.Points[0]) << "the root stays";
  }
  EXPECT_EQ(Take(Figures()[0]), Take(manikin)) << "the other figure";
  const int paints = program.Image().Paints();
  Wheel(300, 50, 120);
  EXPECT_EQ(program.Image().Paints(), paints) << "over nothing";
}

// Within one run of notches the size is the start's times 2^(n/4) for the run's net n notches,
// held within a quarter and 8: the notches turned past a bound count, so turning back as many
// gives the start again exactly, and the first of them back leaves the size at the bound.
TEST_F(Scenes, NotchesPastABoundCountSoTurningBackGivesTheStartExactly) {
  struct Case {
    const char* name;
    TPoint at;
    std::size_t figure;
    int notches;  // net, away from the user when positive
    int perTurn;  // notches in each turn of the wheel
    float bound;
  };
  // At the roots, which stay under the pointer whatever the size.
  const Case cases[] = {
      {"the manikin, 1.4, eleven up one by one", {170, 170}, 0, 11, 1, 8},
      {"the manikin, twenty-five up, five at a time", {170, 170}, 0, 25, 5, 8},
      {"the manikin, twelve down one by one", {170, 170}, 0, -12, 1, 0.25f},
      {"the chain, forty up in one turn", {10, 310}, 1, 40, 40, 8},
      {"the chain, nine down one by one", {10, 310}, 1, -9, 1, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Snapshot start = Now();
    const float scale = Figures()[c.figure].Scale;
    const int sign = c.notches > 0 ? 1 : -1;
    const int turns = std::abs(c.notches) / c.perTurn;
    for (int k = 0; k < turns; ++k) Wheel(c.at.X, c.at.Y, sign * c.perTurn * kWheelNotch);
    EXPECT_EQ(Figures()[c.figure].Scale, c.bound);
    // A notch back: the count is one notch short of where the bound was passed.
    Wheel(c.at.X, c.at.Y, -sign * kWheelNotch);
    EXPECT_EQ(Figures()[c.figure].Scale, ScaleByNotches(scale, c.notches - sign));
    for (int k = 1; k < std::abs(c.notches); ++k) Wheel(c.at.X, c.at.Y, -sign * kWheelNotch);
    EXPECT_EQ(Figures()[c.figure].Scale, scale);
    EXPECT_EQ(Now(), start);
    EXPECT_EQ(History().UndoCount(), 0u) << "the run came back to where it began";
  }
}

// Notches on one figure with nothing between them are one step; a key, a click or another figure
// between them starts another.
TEST_F(Scenes, NotchesOnOneFigureInARowAreOneStep) {
  const Snapshot start = Now();
  Wheel(20, 310, 120);
  Wheel(20, 310, 120);
  program.Image().Move(25, 311);  // the pointer moving over the figure is no event of editing
  Wheel(25, 311, 120);
  EXPECT_EQ(History().UndoCount(), 1u);
  const Snapshot three = Now();
  Key(VK_SHIFT, ssShift);
  Wheel(25, 311, 120);
  EXPECT_EQ(History().UndoCount(), 2u) << "a key between";
  program.Image().Press(300, 50);
  program.Image().Release(300, 50);
  Wheel(25, 311, -120);
  EXPECT_EQ(History().UndoCount(), 3u) << "a click between";
  Wheel(175, 120, 120);
  Wheel(25, 311, -120);
  EXPECT_EQ(History().UndoCount(), 5u) << "another figure between";
  Wheel(300, 50, 120);
  Wheel(25, 311, -120);
  EXPECT_EQ(History().UndoCount(), 6u) << "a turn over no figure between";
  for (int k = 0; k < 5; ++k) Key('Z', ssCtrl);
  EXPECT_EQ(Now(), three);
  Key('Z', ssCtrl);
  EXPECT_EQ(Now(), start);
  // Up and back down to the same scale in one run is no step at all.
  Wheel(25, 311, 120);
  Wheel(25, 311, -120);
  EXPECT_EQ(Figures()[1].Scale, 1.0f);
  EXPECT_EQ(History().UndoCount(), 0u);
  EXPECT_EQ(History().RedoCount(), 0u) << "the run dropped what could have been redone";
}

// A paste takes the whole scene from the text, whatever the window held, as one step.
TEST_F(Scenes, APasteReplacesTheWholeScene) {
  const Snapshot start = Now();
  std::string old = PoseText(Figures());
  // As the program wrote the start-up scene before scenes: version 1, the window's two figures.
  old.replace(old.find("\"version\": 2"), 12, "\"version\": 1");
  KeyAt(250, 60, 'N', ssCtrl);
  KeyAt(100, 311, 'D', ssCtrl);
  const Snapshot four = Now();
  const std::string fourText = PoseText(Figures());
  struct Case {
    const char* name;
    std::string text;
    std::size_t figures;
  };
  const Case cases[] = {
      {"version 1 into a scene of four", old, 2},
      {"an empty scene", "{\"format\": \"stickpose pose\", \"version\": 2, \"figures\": []}", 0},
      {"the four again", fourText, 4},
  };
  Snapshot before = four;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t steps = History().UndoCount();
    program.Clipboard().SetData("text/plain", c.text);
    Key('V', ssCtrl);
    ASSERT_TRUE(program.Warnings().empty()) << program.Warnings().front();
    EXPECT_EQ(Figures().size(), c.figures);
    EXPECT_EQ(History().UndoCount(), steps + 1);
    const Snapshot pasted = Now();
    Key('Z', ssCtrl);
    EXPECT_EQ(Now(), before);
    Key('Y', ssCtrl);
    EXPECT_EQ(Now(), pasted);
    before = pasted;
  }
  EXPECT_EQ(before, four);
  Key('Z', ssCtrl);
  Key('Z', ssCtrl);
  EXPECT_EQ(Now(), start) << "the version-1 scene is the start-up one, bit for bit";
}

}  // namespace
