// What undo, redo and cancel cost the allocator, through the program's window: a press and a move
// nothing, a release that records a step only while the history is making its slots, undo, redo
// and Esc nothing; and the memory of a full history stops growing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "CountingNew.h"
#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "History.h"
#include "RecordingCanvas.h"

namespace {

class HistoryAllocations : public ::testing::Test {
 protected:
  void SetUp() override { Recording().Calls.reserve(256); }
  void TearDown() override { FigureTypes.clear(); }

  TRecordingCanvas& Recording() {
    return static_cast<TRecordingCanvas&>(*program_.Image().Canvas());
  }
  const TSceneHistory& History() { return program_.Form().Editing->History().History(); }

  // Allocations made by `op`, with the recording canvas emptied first so that it has room.
  long AllocationsOf(const std::function<void()>& op) {
    Recording().Calls.clear();
    AllocationCounter counter;
    op();
    return counter.Count();
  }

  // The end of the manikin's torso, at the shoulders, on the pixel that holds it.
  TPoint Shoulders() {
    const TRealPoint p = program_.Form().Figures[0].Points[1];
    return Point(static_cast<std::int32_t>(std::lrint(p.X)),
                 static_cast<std::int32_t>(std::lrint(p.Y)));
  }
  // The mouse goes in where a backend delivers it, to the image control: the headless backend's
  // own note of the held buttons is a set whose every insertion allocates.
  TImage& Image() { return *program_.Form().Image1; }
  void Press() { Image().MouseDown(mbLeft, ssLeft, Shoulders().X, Shoulders().Y); }
  // Turns the torso to one side and the other by turns.
  void Move() {
    ++moves_;
    Image().MouseMove(ssLeft, 170 + (moves_ % 2 == 0 ? 40 : -40), 100, true);
  }
  void Release() { Image().MouseUp(mbLeft, 0, 0, 0); }
  void Key(int key, TShiftState shift) {
    program_.Window().KeyPress(key, shift);
    program_.Window().KeyRelease(key, shift);
  }
  // A whole torso drag, uncounted.
  void Step() {
    Press();
    Move();
    Recording().Calls.clear();
    Release();
  }

  THeadlessProgram program_;
  int moves_ = 0;
};

TEST_F(HistoryAllocations, OnlyAReleaseIntoANewSlotAllocates) {
  EXPECT_EQ(AllocationsOf([&] { Press(); }), 0) << "the first press";
  EXPECT_EQ(AllocationsOf([&] { Move(); }), 0) << "a move";
  // The ring's slots, once, and the two arrays of the step's slot.
  EXPECT_EQ(AllocationsOf([&] { Release(); }), 3) << "the first release";
  Press();
  Move();
  EXPECT_EQ(AllocationsOf([&] { Release(); }), 2) << "a release into a new slot";
  EXPECT_EQ(AllocationsOf([&] { Key('Z', ssCtrl); }), 0) << "undo";
  EXPECT_EQ(AllocationsOf([&] { Key('Y', ssCtrl); }), 0) << "redo";
  Key('Z', ssCtrl);
  Press();
  Move();
  EXPECT_EQ(AllocationsOf([&] { Release(); }), 0) << "a release into the slot of a dropped redo";
  Press();
  Move();
  EXPECT_EQ(AllocationsOf([&] { Key(VK_ESCAPE, 0); }), 0) << "Esc";
  Release();
  EXPECT_EQ(AllocationsOf([&] { Release(); }), 0) << "a release with nothing held";

  while (History().UndoCount() < kHistorySteps) Step();
  const std::size_t full = History().MemoryBytes();
  EXPECT_EQ(AllocationsOf([&] { Press(); }), 0) << "a press with a full history";
  Move();
  EXPECT_EQ(AllocationsOf([&] { Release(); }), 0) << "a release with a full history";
  for (int i = 0; i < 1000; ++i) Step();
  EXPECT_EQ(History().UndoCount(), kHistorySteps);
  EXPECT_EQ(History().MemoryBytes(), full) << "a full history grew";
  std::printf("history of %zu torso turns: %zu bytes, %zu per step\n", kHistorySteps, full,
              full / kHistorySteps);
}

}  // namespace
