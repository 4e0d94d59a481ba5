#include "BuiltinTypes.h"

#include "FigureTypeUnit.h"
#include "Numeric.h"

namespace {

// The double nearest to num * pi / den. Plain double arithmetic (2 * pi / 3) can land one unit in
// the last place off, so the product is formed in long double and rounded once.
constexpr double PiTimes(int num, int den) { return static_cast<double>(Pi * num / den); }

// The first segment of each type is written straight into the table rather than added, so it is
// not in the root's child list; nothing reads the root's children (a turn looks only at the
// children of the turned segment's end vertex), so the figures behave the same either way.
void SetFirstSegment(TFigureType& type, float length, double angle, float width) {
  type.SetSegmentCount(1);
  TSegmentStruct& seg = type.Segments[0];
  seg.StartVertex = 0;
  seg.EndVertex = 1;
  seg.Length = length;
  seg.Angle = angle;
  seg.Width = width;
  seg.Kind = skStroke;
  seg.NoHandle = 0;
}

void BuildManikin(TFigureType& t) {
  SetFirstSegment(t, 64, PiTimes(3, 2), 14);  // 0: torso, from the root up to the shoulders
  t.AddSegment(1, skStroke, 33, 14, PiTimes(3, 2), 0);  // 1: neck
  t.AddSegment(2, skDisc, 20, 20, PiTimes(1, 2), 1);    // 2: head, downwards from the neck's top
  t.AddSegment(1, skStroke, 38, 14, PiTimes(3, 4), 0);  // 3: upper arm, left on the screen
  t.AddSegment(1, skStroke, 38, 14, PiTimes(1, 4), 0);  // 4: upper arm, right
  t.AddSegment(4, skStroke, 40, 14, PiTimes(2, 3), 0);  // 5: forearm, left
  t.AddSegment(5, skStroke, 40, 14, PiTimes(1, 3), 0);  // 6: forearm, right
  t.AddSegment(0, skStroke, 50, 14, PiTimes(5, 8), 0);  // 7: thigh, left
  t.AddSegment(0, skStroke, 50, 14, PiTimes(3, 8), 0);  // 8: thigh, right
  t.AddSegment(8, skStroke, 50, 14, PiTimes(5, 8), 0);  // 9: lower leg, left
  t.AddSegment(9, skStroke, 50, 14, PiTimes(3, 8), 0);  // 10: lower leg, right
}

void BuildChain(TFigureType& t) {
  SetFirstSegment(t, 53, 0, 6);
  for (int i = 1; i <= 5; ++i) t.AddSegment(static_cast<std::uint8_t>(i), skStroke, 53, 6, 0, 0);
}

}  // namespace

void BuildFigureTypes() {
  FigureTypes.clear();
  FigureTypes.resize(2);
  BuildManikin(FigureTypes[ManikinType]);
  BuildChain(FigureTypes[ChainType]);
}
