// Drawing a figure: segments as lines, arcs and discs, then the handle dots.
#include "FigureUnit.h"

void TFigure::Draw(TCanvas& canvas, float Zoom) const { (void)canvas, (void)Zoom; }

void TFigure::DrawSegment(std::uint8_t SegmentIndex, TCanvas& canvas, float Zoom) const {
  (void)SegmentIndex, (void)canvas, (void)Zoom;
}

void TFigure::DrawHandles(TCanvas& canvas, TColor JointColor, TColor RootHandleColor) const {
  (void)canvas, (void)JointColor, (void)RootHandleColor;
}
