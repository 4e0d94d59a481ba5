// The pose text of a paste: whatever the clipboard holds. Reading it never crashes, never reads
// out of bounds and never takes long; what it accepts is a scene the window can take, which it
// writes back to text that reads again to the same bits, and which drags like any other: turning,
// bending or reaching any segment leaves every chord it places as long as its arc makes it. Any
// two accepted figures of one type, taken as two keys, have in-betweens the reader accepts.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "ChordCheck.h"
#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "Inbetween.h"
#include "Keyboard.h"
#include "PoseText.h"
#include "Reach.h"

namespace {

enum class Drag { kTurn, kBend, kReach };

// Drags segment i of `pasted` towards a pointer near its joint and one far from it, in each way
// the window can, and aborts when a chord that the drag placed is not as long as its arc makes it.
void DragEverywhere(const TFigure& pasted, std::uint8_t i) {
  const TFigureType& type = FigureTypes[pasted.TypeIndex];
  const TRealPoint joint = pasted.Points[type.Segments[i].EndVertex];
  for (const Drag drag : {Drag::kTurn, Drag::kBend, Drag::kReach}) {
    if (drag == Drag::kReach && !TReach::Applies(pasted, i)) continue;
    for (const TPoint offset : {Point(7, -11), Point(-250, 180)}) {
      // Where the window's pointer would be: whole pixels.
      const TRealPoint pointer = RealPoint(static_cast<float>(std::lrint(joint.X) + offset.X),
                                           static_cast<float>(std::lrint(joint.Y) + offset.Y));
      TFigure f = pasted;
      SetKeyDown(VK_CAPITAL, drag == Drag::kBend);
      if (drag == Drag::kReach) {
        TReach reach;
        reach.Begin(f, i);
        reach.Apply(f, pointer);
      } else {
        f.DragHandle(i, pointer, f.Bends[i] != 0);
      }
      SetKeyDown(VK_CAPITAL, false);
      for (std::size_t k = 0; k < type.SegmentCount; ++k) {
        const TSegmentStruct& seg = type.Segments[k];
        const bool placed = !SameBits(f.Points[seg.EndVertex], pasted.Points[seg.EndVertex]) ||
                            !SameBits(f.Points[seg.StartVertex], pasted.Points[seg.StartVertex]);
        if (placed && !(chord::Error(f, k) <= 1)) std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The figure types, as the program itself builds them on the backend with no display.
  static const bool built = [] {
    THeadlessProgram program;
    return !FigureTypes.empty();
  }();
  if (!built) std::abort();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TPoseRead read = ReadPose(text);
  if (!read.Error.empty()) {
    if (!read.Figures.empty() || read.Error.find('\n') != std::string_view::npos) std::abort();
    return 0;
  }
  if (read.Figures.size() > kMaxFigures || (read.Version == 1 && read.Figures.size() != 2)) {
    std::abort();
  }

  // Taken as the paste takes it, then written and read again.
  const TScene figures = SceneOf(std::move(read.Figures));
  const TPoseRead again = ReadPose(PoseText(figures));
  if (!again.Error.empty() || again.Figures.size() != figures.size()) std::abort();
  for (std::size_t k = 0; k < figures.size(); ++k) {
    const TFigure& f = figures[k];
    const TFigurePose& g = again.Figures[k];
    if (g.Points.size() != f.Points.size() || g.Angles.size() != f.Angles.size() ||
        g.Bends.size() != f.Bends.size() || g.TypeIndex != f.TypeIndex ||
        std::bit_cast<std::uint32_t>(g.Scale) != std::bit_cast<std::uint32_t>(f.Scale) ||
        !(f.Scale >= kMinFigureScale && f.Scale <= kMaxFigureScale)) {
      std::abort();
    }
    for (std::size_t i = 0; i < f.Points.size(); ++i) {
      if (!std::isfinite(f.Points[i].X) || !SameBits(g.Points[i].X, f.Points[i].X) ||
          !SameBits(g.Points[i].Y, f.Points[i].Y)) {
        std::abort();
      }
    }
    for (std::size_t i = 0; i < f.Angles.size(); ++i) {
      if (!SameBits(g.Angles[i], f.Angles[i]) || !SameBits(g.Bends[i], f.Bends[i])) std::abort();
    }
  }
  for (const TFigure& f : figures) {
    for (std::size_t i = 0; i < f.Angles.size(); ++i) {
      DragEverywhere(f, static_cast<std::uint8_t>(i));
    }
  }
  // Each figure with the next of its type as the next key; an in-between that stays within the
  // bounds of a pose text reads back.
  for (std::size_t k = 0; k < figures.size(); ++k) {
    for (std::size_t m = k + 1; m < figures.size(); ++m) {
      if (figures[m].TypeIndex != figures[k].TypeIndex) continue;
      for (const double t : {0.25, 0.5, 0.9}) {
        const TSceneFigure between = InbetweenFigure(figures[k], figures[m], t);
        if (!WithinPoseBounds(between)) continue;
        if (!ReadPose(PoseText({between})).Error.empty()) std::abort();
      }
      break;
    }
  }
  return 0;
}
