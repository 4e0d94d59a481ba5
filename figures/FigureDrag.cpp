// Handle dragging: turning and bending a segment, carrying its subtree, and the readout.
#include "FigureUnit.h"

void TFigure::DragHandle(std::uint8_t SegmentIndex, TRealPoint MousePoint, bool WasBent) {
  (void)SegmentIndex, (void)MousePoint, (void)WasBent;
}

void TFigure::TurnSubtree(std::uint8_t SegmentIndex, double DeltaAngle) {
  (void)SegmentIndex, (void)DeltaAngle;
}
