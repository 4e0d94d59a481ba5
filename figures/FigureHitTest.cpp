// Which handle of a figure lies under a pointer position.
#include "FigureUnit.h"

std::int16_t TFigure::HandleAt(TPoint HitPoint) const {
  (void)HitPoint;
  return GripNone;
}
