// A scene of a hundred figures: a move through the window still allocates nothing, whatever it
// drags and wherever the pointer goes, and a step of the history holds only the figures it
// changed, whatever the size of the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "ForgetsFigureTypes.h"
#include "CountingNew.h"
#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "History.h"
#include "Keyboard.h"
#include "PoseText.h"
#include "QtCanvas.h"
#include "RecordingCanvas.h"
#include "Scene.h"

namespace {

// Fills the scene with manikins on a grid 33 pixels apart, each overlapping its neighbours,
// through the window's own key.
void Crowd(THeadlessProgram& program) {
  for (int k = 0; program.Form().Figures.size() < kMaxFigures; ++k) {
    program.Image().Move(20 + (k % 10) * 33, 30 + (k / 10) * 33);
    program.Window().KeyPress('N', ssCtrl);
  }
}

TPoint Pixel(TRealPoint p) {
  return Point(static_cast<std::int32_t>(std::lrint(p.X)),
               static_cast<std::int32_t>(std::lrint(p.Y)));
}

class CrowdMoves : public ForgetsFigureTypes<::testing::TestWithParam<bool>> {
 protected:
};

// GetParam(): on the raster canvas, antialiased as shipped; else the recording canvas.
TEST_P(CrowdMoves, AMoveAllocatesNothing) {
  THeadlessProgram program([](int width, int height) -> std::unique_ptr<TCanvas> {
    if (!GetParam()) return std::make_unique<TRecordingCanvas>();
    auto c = std::make_unique<TBitmapCanvas>(width, height);
    c->SetAntialiasing(true);
    return c;
  });
  Crowd(program);
  ASSERT_EQ(program.Form().Figures.size(), kMaxFigures);
  auto* recording = dynamic_cast<TRecordingCanvas*>(program.Image().Canvas());
  if (recording != nullptr) recording->Calls.reserve(8192);
  TNullImagePeer& image = program.Image();
  const auto forget = [&] {
    if (recording != nullptr) recording->Calls.clear();
  };
  // The last manikin's torso and root, and the chain's third joint: the first figure with a handle
  // there takes it, as a press does.
  const TSceneFigure& last = program.Form().Figures.back();
  const struct {
    const char* name;
    TPoint press;
  } drags[] = {{"a torso", Pixel(last.Points[1])},
               {"a root", Pixel(last.Points[0])},
               {"a chain link", Pixel(program.Form().Figures[1].Points[3])}};
  for (const auto& d : drags) {
    SCOPED_TRACE(d.name);
    image.Press(d.press.X, d.press.Y);
    ASSERT_NE(program.Form().Grip, GripNone);
    const auto path = [&] {
      for (int k = 0; k < 32; ++k) {
        const double a = 2 * 3.14159265358979323846 * k / 32;
        forget();
        image.Move(d.press.X + static_cast<int>(std::lrint(50 * std::cos(a))),
                   d.press.Y + static_cast<int>(std::lrint(50 * std::sin(a))));
      }
    };
    path();  // once uncounted: the canvas sets itself up for frames this large
    AllocationCounter counter;
    path();
    EXPECT_EQ(counter.Count(), 0);
    image.Release(d.press.X, d.press.Y);
  }
  // No button: every move asks all hundred figures for a handle under the pointer.
  AllocationCounter counter;
  for (int y = -5; y < 345; y += 9) {
    for (int x = -5; x < 345; x += 9) image.Move(x, y);
  }
  EXPECT_EQ(counter.Count(), 0) << "moves with no button held";
}

INSTANTIATE_TEST_SUITE_P(Canvases, CrowdMoves, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Raster" : "Recording");
                         });

// What each kind of step costs the history in a full scene: the figures it changed, before and
// after, and never the others.
TEST(CrowdHistory, AStepHoldsOnlyTheFiguresItChanged) {
  THeadlessProgram program;
  const std::string startUp = PoseText(program.Form().Figures);
  Crowd(program);
  auto& recording = static_cast<TRecordingCanvas&>(*program.Image().Canvas());
  const TSceneHistory& history = program.Form().Editing->History().History();
  TNullImagePeer& image = program.Image();
  const TSceneFigure& last = program.Form().Figures.back();
  const TPoint torso = Pixel(last.Points[1]);
  // A root in the middle of the crowd, which the keys and the wheel find.
  const TPoint middle = Pixel(program.Form().Figures[55].Points[0]);
  const int under = FigureUnder(program.Form().Figures, middle);
  ASSERT_GE(under, 0);
  ASSERT_EQ(program.Form().Figures[static_cast<std::size_t>(under)].TypeIndex, 0);
  // A manikin's values: 12 points, 11 angles, 11 bends.
  const std::size_t manikin = (12 * 2 + 11 + 11) * sizeof(double) + sizeof(TFigureShape);
  struct Case {
    const char* name;
    std::function<void()> op;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"a drag of one manikin's torso",
       [&] {
         image.Press(torso.X, torso.Y);
         image.Move(torso.X + 30, torso.Y + 10);
         image.Release(torso.X + 30, torso.Y + 10);
       },
       2 * manikin},
      {"a manikin removed",
       [&] {
         image.Move(middle.X, middle.Y);
         program.Window().KeyPress(VK_DELETE);
       },
       manikin},
      {"a manikin added", [&] { program.Window().KeyPress('N', ssCtrl); }, manikin},
      {"a notch of the wheel on a manikin", [&] { image.Wheel(middle.X, middle.Y, 120); },
       2 * manikin},
      {"the start-up scene pasted over the hundred",
       [&] {
         program.Clipboard().SetData("text/plain", startUp);
         program.Window().KeyPress('V', ssCtrl);
       },
       // The start-up two are the first two figures of both scenes and stay out of the step.
       98 * manikin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recording.Calls.clear();
    const std::size_t steps = history.UndoCount();
    const std::size_t before = history.MemoryBytes();
    c.op();
    ASSERT_EQ(history.UndoCount(), steps + 1);
    EXPECT_EQ(history.MemoryBytes() - before, c.bytes);
    std::printf("%s: %zu bytes\n", c.name, history.MemoryBytes() - before);
  }
  EXPECT_TRUE(program.Warnings().empty());
  FigureTypes.clear();
}

}  // namespace
