// The move path allocates nothing: every operation a pointer move runs (dragging, the turn of the
// subtree, the forward pass, moving, drawing, the handles, the hit test, the caption readout) is
// repeated many times under a counting allocator, on both built-in figures, into the raster canvas
// and into the recording canvas; and so is the whole move through the program's window, started
// on the backend with no display, a reach with Ctrl held among them.
//
// Each operation runs once before it is counted: a canvas may set itself up on first use (the
// raster canvas opens its painter then), and the question is what every later move costs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CountingNew.h"
#include "FigureUnit.h"
#include "Forms.h"
#include "HeadlessProgram.h"
#include "Keyboard.h"
#include "Pins.h"
#include "ScenePicture.h"
#include "QtCanvas.h"
#include "RecordingCanvas.h"

namespace {

constexpr int Repeats = 20;

// Segments worth telling apart: the torso carries the whole upper body, a forearm nothing; on the
// chain, a link in the middle.
constexpr std::uint8_t Torso = 0;
constexpr std::uint8_t RightForearm = 6;
constexpr std::uint8_t ChainLink = 2;

// Whole-pixel pointer positions round the start vertex of `segment`, as a drag that keeps going
// round delivers them, and a few far outside the surface.
std::vector<TRealPoint> PointerPath(const TFigure& f, std::uint8_t segment) {
  const TRealPoint c = f.Points[FigureTypes[f.TypeIndex].Segments[segment].StartVertex];
  std::vector<TRealPoint> path;
  for (int k = 0; k < 64; ++k) {
    const double a = 2 * 3.14159265358979323846 * k / 64;
    path.push_back(RealPoint(static_cast<float>(std::lrint(c.X + 60 * std::cos(a))),
                             static_cast<float>(std::lrint(c.Y + 60 * std::sin(a)))));
  }
  path.push_back(RealPoint(100000, -100000));
  path.push_back(RealPoint(-100000, 100000));
  return path;
}

struct CanvasKind {
  const char* name;
  std::function<std::unique_ptr<TCanvas>(int width, int height)> make;
  friend void PrintTo(const CanvasKind& kind, std::ostream* os) { *os << kind.name; }
};

class MovePathAllocations : public testing::TestWithParam<CanvasKind> {
 protected:
  void SetUp() override {
    program_ = std::make_unique<THeadlessProgram>(GetParam().make);
    // Bent segments, so that drawing runs through the arc as well as lines and the head disc.
    SetKeyDown(VK_CAPITAL, true);
    figures()[0].DragHandle(RightForearm, RealPoint(260, 120), false);
    figures()[1].DragHandle(ChainLink, RealPoint(150, 280), false);
    SetKeyDown(VK_CAPITAL, false);
    canvas_ = program_->Image().Canvas();
    if (auto* recording = dynamic_cast<TRecordingCanvas*>(canvas_)) {
      // The recording canvas keeps a list by design; with room for a full redraw reserved and the
      // list emptied before each one, it records without allocating.
      recording->Calls.reserve(256);
      recording_ = recording;
    }
    raster_ = dynamic_cast<TBitmapCanvas*>(canvas_);
    if (raster_ != nullptr) {
      // The start-up frame shown, and a small fill painted as it is drawn: the drawing verbs
      // below then paint at once, through a painter already open, as they do outside a frame.
      raster_->Finish();
      canvas_->FillRect(Rect(0, 0, 1, 1));
    }
  }

  void TearDown() override {
    program_.reset();
    FigureTypes.clear();
  }

  // Drags `segment` of figure `figure` along its pointer path, as DragHandle alone.
  std::function<void()> Drag(int figure, std::uint8_t segment, bool wasBent) {
    auto path = std::make_shared<std::vector<TRealPoint>>(PointerPath(figures()[figure], segment));
    return [this, path, figure, segment, wasBent] {
      for (const TRealPoint& p : *path) figures()[figure].DragHandle(segment, p, wasBent);
    };
  }

  // Takes the handle on the end of `segment` of figure `figure` with a press on the window, then
  // moves the pointer along the segment's path, each move handled by the window: the drag, the
  // full redraw, the caption and the pointer shape, and on the raster canvas the repaint of what
  // changed, as the window asks for it after a mouse event. The press happens once, uncounted;
  // the button stays down. The mouse events carry `modifiers`. `threaded`: the raster canvas paints
  // each frame on its own thread, as the Qt window has it, and the image is then asked for.
  std::function<void()> WindowDrag(int figure, std::uint8_t segment, TShiftState modifiers = 0,
                                   bool threaded = false) {
    auto path = std::make_shared<std::vector<TRealPoint>>();
    auto pressed = std::make_shared<bool>(false);
    return [this, path, pressed, figure, segment, modifiers, threaded] {
      TNullImagePeer& image = program_->Image();
      if (!*pressed) {
        const TFigure& f = figures()[figure];
        const TRealPoint end = f.Points[FigureTypes[f.TypeIndex].Segments[segment].EndVertex];
        *path = PointerPath(f, segment);
        if (image.ButtonHeld()) image.Release(0, 0);
        image.Press(static_cast<int>(std::lrint(end.X)), static_cast<int>(std::lrint(end.Y)),
                    mbLeft, modifiers);
        ASSERT_EQ(program_->Form().Grip, segment);
        ASSERT_EQ(program_->Form().GripFigure, figure);
        *pressed = true;
      }
      for (const TRealPoint& p : *path) {
        if (recording_ != nullptr) recording_->Calls.clear();
        image.Move(static_cast<int>(p.X), static_cast<int>(p.Y), modifiers);
        if (raster_ != nullptr) {
          const TDamage damage =
              threaded ? raster_->TakeDamageWhilePainting() : raster_->TakeDamage();
          partial_ += damage.Bounds() != Rect(0, 0, 340, 340);
          raster_->Finish();
        }
      }
    };
  }

  // WindowDrag with Ctrl held. A plain drag never turns the segment above the held one, a reach
  // does: reached_ counts the drags that turned it.
  std::function<void()> Reaching(int figure, std::uint8_t segment) {
    const auto upper = static_cast<std::uint8_t>(
        FigureTypes[figures()[figure].TypeIndex].Segments[segment].StartVertex - 1);
    auto drag = WindowDrag(figure, segment, ssCtrl);
    return [this, drag, figure, upper] {
      const double before = figures()[figure].Angles[upper];
      drag();
      reached_ += figures()[figure].Angles[upper] != before;
    };
  }

  // `drag` with the ends of segments `a` and `b` of figure `figure` pinned first (once, uncounted)
  // and the press taken after: the pinned limbs are put back on their pins by every move.
  // placed_ counts the drags that turned the limb of `a`.
  std::function<void()> Pinned(int figure, std::uint8_t a, std::uint8_t b,
                               std::function<void()> drag) {
    return [this, figure, a, b, drag] {
      TSceneFigure& f = figures()[figure];
      if (PinOn(f, a) == nullptr) {
        TogglePin(f, a);
        TogglePin(f, b);
      }
      const auto upper =
          static_cast<std::uint8_t>(FigureTypes[f.TypeIndex].Segments[a].StartVertex - 1);
      const double before = f.Angles[upper];
      drag();
      placed_ += f.Angles[upper] != before;
    };
  }

  // `drag` in a frame after the first, the strip shown and the onion skin on (made once,
  // uncounted, before the press): the ghosts are drawn from their kept calls, and the strip's
  // picture waits for its timer.
  std::function<void()> InFrames(std::function<void()> drag) {
    auto made = std::make_shared<bool>(false);
    return [this, made, drag] {
      if (!*made) {
        TNullImagePeer& image = program_->Image();
        if (image.ButtonHeld()) image.Release(0, 0);
        program_->Window().KeyPress('D', ssCtrl | ssShift);
        if (!program_->Form().OnionSkin) program_->Window().KeyPress('O');
        ASSERT_GE(program_->Form().Animation.Count(), 2u);
        ASSERT_TRUE(program_->Form().Editing->Strip().Shown());
        ASSERT_TRUE(program_->Form().OnionSkin);
        *made = true;
      }
      drag();
    };
  }

  // The root of figure `figure` taken with a press, then moved round where it was and far off, as
  // WindowDrag moves a handle.
  std::function<void()> RootDrag(int figure) {
    auto path = std::make_shared<std::vector<TRealPoint>>();
    return [this, path, figure] {
      TNullImagePeer& image = program_->Image();
      if (path->empty()) {
        const TRealPoint root = figures()[figure].Points[0];
        for (int k = 0; k < 64; ++k) {
          const double a = 2 * 3.14159265358979323846 * k / 64;
          path->push_back(RealPoint(static_cast<float>(std::lrint(root.X + 30 * std::cos(a))),
                                    static_cast<float>(std::lrint(root.Y + 30 * std::sin(a)))));
        }
        path->push_back(RealPoint(100000, -100000));
        path->push_back(RealPoint(root.X, root.Y));
        if (image.ButtonHeld()) image.Release(0, 0);
        image.Press(static_cast<int>(std::lrint(root.X)), static_cast<int>(std::lrint(root.Y)));
        ASSERT_EQ(program_->Form().Grip, GripRoot);
      }
      for (const TRealPoint& p : *path) {
        if (recording_ != nullptr) recording_->Calls.clear();
        image.Move(static_cast<int>(p.X), static_cast<int>(p.Y));
        if (raster_ != nullptr) {
          raster_->TakeDamage();
          raster_->Finish();
        }
      }
    };
  }

  // Runs `op` once uncounted and then Repeats times counted; returns the allocations counted.
  static long AllocationsOf(const std::function<void()>& op) {
    op();
    AllocationCounter counter;
    for (int i = 0; i < Repeats; ++i) op();
    return counter.Count();
  }

  TScene& figures() { return program_->Form().Figures; }

  std::unique_ptr<THeadlessProgram> program_;
  TCanvas* canvas_ = nullptr;
  TRecordingCanvas* recording_ = nullptr;
  TBitmapCanvas* raster_ = nullptr;
  long partial_ = 0;  // moves whose repaint was of a part of the surface
  long handles_found_ = 0;
  long reached_ = 0;
  long placed_ = 0;
};

TEST_P(MovePathAllocations, EveryOperationOfAMoveAllocatesNothing) {
  struct Case {
    const char* name;
    bool capsLock;
    bool shift;
    std::function<void()> op;
  };
  const Case cases[] = {
      {"turn the manikin's torso", false, false, Drag(0, Torso, false)},
      {"turn the manikin's forearm", false, false, Drag(0, RightForearm, false)},
      {"bend the manikin's torso", true, false, Drag(0, Torso, false)},
      {"bend a bent forearm, snapping", true, false, Drag(0, RightForearm, true)},
      {"bend a bent forearm, Shift held", true, true, Drag(0, RightForearm, true)},
      {"turn a chain link", false, false, Drag(1, ChainLink, false)},
      {"bend a chain link", true, false, Drag(1, ChainLink, true)},
      {"TurnSubtree", false, false,
       [this] {
         figures()[0].TurnSubtree(Torso, 0.01);
         figures()[1].TurnSubtree(0, -0.01);
       }},
      {"SetScale", false, false,
       [this] {
         figures()[0].SetScale(1.4f);
         figures()[1].SetScale(1.0f);
       }},
      {"MoveBy", false, false,
       [this] {
         figures()[0].MoveBy(RealPoint(1, -1));
         figures()[1].MoveBy(RealPoint(-1, 1));
       }},
      {"Draw", false, false,
       [this] {
         if (recording_ != nullptr) recording_->Calls.clear();
         for (const TFigure& f : figures()) f.Draw(*canvas_, 1.0f);
       }},
      {"DrawHandles", false, false,
       [this] {
         if (recording_ != nullptr) recording_->Calls.clear();
         for (const TFigure& f : figures()) f.DrawHandles(*canvas_, clRed, RootColor);
       }},
      {"AngleArc with thin and wide pens, from afar and of no sweep", false, false,
       [this] {
         if (recording_ != nullptr) recording_->Calls.clear();
         TCanvas& c = *canvas_;
         c.Pen = TPen{clBlack, 1};
         c.MoveTo(20, 20);
         AngleArc(c.Handle(), 100, 100, 40, 10, 200);
         c.Pen.Width = 12;  // wider than the circle
         AngleArc(c.Handle(), 150, 150, 3, 0, 270);
         c.Pen.Width = 9;
         c.MoveTo(5, 300);
         AngleArc(c.Handle(), 200, 200, 60, 45, -300);
         AngleArc(c.Handle(), 200, 200, 60, 90, 0);
       }},
      {"HandleAt over the whole surface", false, false,
       [this] {
         for (std::int32_t y = -10; y < 350; y += 7) {
           for (std::int32_t x = -10; x < 350; x += 7) {
             for (const TFigure& f : figures()) {
               handles_found_ += f.HandleAt(Point(x, y)) != GripNone;
             }
           }
         }
       }},
      // The torso repaints most of the surface, the forearm and the chain link a part.
      {"full move through the window: torso turn", false, false, WindowDrag(0, Torso)},
      {"full move through the window: torso bend", true, false, WindowDrag(0, Torso)},
      {"full move through the window: forearm turn", false, false, WindowDrag(0, RightForearm)},
      {"full move through the window, painted on the canvas's thread: torso turn", false, false,
       WindowDrag(0, Torso, 0, true)},
      {"full move through the window: bent chain link bend", true, false, WindowDrag(1, ChainLink)},
      {"full move through the window: forearm reach, Ctrl held", false, false,
       Reaching(0, RightForearm)},
      {"full move through the window: bent chain link reach, Ctrl held", false, false,
       Reaching(1, ChainLink)},
      // Last: the pins stay.
      {"full move through the window: the root with both feet pinned", false, false,
       Pinned(0, 9, 10, RootDrag(0))},
      {"full move through the window: torso turn with both hands pinned", false, false,
       Pinned(0, 5, RightForearm, WindowDrag(0, Torso))},
      {"full move through the window: the chain's root with two links pinned", false, false,
       Pinned(1, 2, 4, RootDrag(1))},
      {"full move through the window in a second frame, strip and onion skin shown: torso turn",
       false, false, InFrames(WindowDrag(0, Torso))},
      {"full move through the window in a second frame, strip and onion skin shown: the root",
       false, false, InFrames(RootDrag(0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetKeyDown(VK_CAPITAL, c.capsLock);
    SetKeyDown(VK_SHIFT, c.shift);
    EXPECT_EQ(AllocationsOf(c.op), 0);
  }
  // The drags wrote the readout and the sweep found handles, so neither was a road not taken.
  EXPECT_NE(MainForm()->Caption().find(" , "), std::string::npos);
  EXPECT_GT(handles_found_, 0);
  EXPECT_GT(reached_, 0);
  EXPECT_GT(placed_, 0);
  if (raster_ != nullptr) {
    EXPECT_GT(partial_, 0);
  }
}

// The counter itself sees the allocations it is meant to catch, through either door.
TEST(AllocationCounter, CountsOperatorNewAndTheCAllocator) {
  long viaNew = 0;
  {
    AllocationCounter counter;
    auto p = std::make_unique<std::vector<int>>(100);
    viaNew = counter.Count();
  }
  EXPECT_GE(viaNew, 2);
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  long viaQt = 0;
  {
    AllocationCounter counter;
    // QImage's pixels come from malloc, not operator new.
    const QImage image(64, 64, QImage::Format_RGB32);
    viaQt = counter.Count();
  }
  EXPECT_GE(viaQt, 1);
#endif
}

std::string CanvasName(const testing::TestParamInfo<CanvasKind>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Recording, MovePathAllocations,
                         testing::Values(CanvasKind{"Recording",
                                                    [](int, int) {
                                                      return std::unique_ptr<TCanvas>(
                                                          std::make_unique<TRecordingCanvas>());
                                                    }}),
                         CanvasName);

INSTANTIATE_TEST_SUITE_P(Raster, MovePathAllocations,
                         testing::Values(CanvasKind{"Antialiased",
                                                    [](int width, int height) {
                                                      auto c = std::make_unique<TBitmapCanvas>(
                                                          width, height);
                                                      c->SetAntialiasing(true);
                                                      return std::unique_ptr<TCanvas>(std::move(c));
                                                    }},
                                         CanvasKind{"Aliased",
                                                    [](int width, int height) {
                                                      auto c = std::make_unique<TBitmapCanvas>(
                                                          width, height);
                                                      c->SetAntialiasing(false);
                                                      return std::unique_ptr<TCanvas>(std::move(c));
                                                    }}),
                         CanvasName);

// Dense screens: at 2 every dot has one sprite, at 1.5 dots on odd and even pixels have their own.
INSTANTIATE_TEST_SUITE_P(Dense, MovePathAllocations,
                         testing::Values(CanvasKind{"Ratio2",
                                                    [](int width, int height) {
                                                      return std::unique_ptr<TCanvas>(
                                                          std::make_unique<TBitmapCanvas>(
                                                              width, height, 2.0));
                                                    }},
                                         CanvasKind{"Ratio1_5",
                                                    [](int width, int height) {
                                                      return std::unique_ptr<TCanvas>(
                                                          std::make_unique<TBitmapCanvas>(
                                                              width, height, 1.5));
                                                    }}),
                         CanvasName);

// The window starts the canvas's painting thread as it makes the canvas, so the first frame a
// drag paints there takes no thread (and no stack) from the heap.
TEST(PaintingThreadAllocations, TheFirstFramePaintedOnTheThreadAllocatesNothing) {
  TBitmapCanvas* raster = nullptr;
  THeadlessProgram program([&](int width, int height) {
    auto made = std::make_unique<TBitmapCanvas>(width, height);
    raster = made.get();
    return std::unique_ptr<TCanvas>(std::move(made));
  });
  ASSERT_NE(raster, nullptr);
  raster->TakeDamage();
  raster->StartPaintingThread();
  program.Form().Figures[0].MoveBy(RealPoint(3, -2));
  program.Form().Redraw();
  {
    AllocationCounter counter;
    EXPECT_FALSE(raster->TakeDamageWhilePainting().IsEmpty());
    raster->Finish();
    EXPECT_EQ(counter.Count(), 0);
  }
}

}  // namespace
