#include "Mirror.h"

#include <cmath>
#include <optional>

#include "History.h"
#include "Numeric.h"
#include "PoseText.h"
#include "Reach.h"
#include "Unit1.h"

namespace {

// The mirror image of x about the line x = axis, rounded once.
double Flipped(double x, double axis) { return static_cast<double>(2 * Ext{axis} - x); }

bool FlipsWithinBounds(double x, double axis) {
  return std::fabs(2 * Ext{axis} - x) <= kMaxPoseCoordinate;
}

}  // namespace

bool IsMirrorKey(int key, TShiftState shift) { return key == 'M' && shift == 0; }

bool MirrorFigure(TSceneFigure& f) {
  const double axis = f.Points[0].X;
  for (const TRealPoint& p : f.Points) {
    if (!FlipsWithinBounds(p.X, axis)) return false;
  }
  for (const TPin& p : f.Pins) {
    if (!FlipsWithinBounds(p.At.X, axis)) return false;
  }
  // Straight from the coordinates, not again from the angles: the flipped points stay where the
  // figure had them, so flipping twice gives them back to the last bit or two.
  for (TRealPoint& p : f.Points) p.X = Flipped(p.X, axis);
  for (TPin& p : f.Pins) p.At.X = Flipped(p.At.X, axis);
  for (double& a : f.Angles) a = WithinATurn(Pi - a);
  for (double& b : f.Bends) {
    if (b != 0) b = -b;
  }
  return true;
}

TMirror::TMirror(TForm1& form, TWindowHistory& history) : form_(form), history_(history) {}

bool TMirror::KeyDown(int key, TShiftState shift) {
  if (!IsMirrorKey(key, shift)) return false;
  const std::optional<TPoint> at = form_.Image1->PointerPosition();
  // The key toggles: held past the keyboard's repeat delay it must not toggle back.
  if (form_.KeyRepeated() || form_.Grip != GripNone || !at) return true;
  const int f = FigureUnder(form_.Figures, *at);
  if (f < 0) return true;
  TSceneFigure& figure = form_.Figures[static_cast<std::size_t>(f)];
  bool flipped = false;
  history_.RecordChange([&] { flipped = MirrorFigure(figure); });
  if (!flipped) {
    Application->ShowWarning(kMirrorTooFarMessage);
    return true;
  }
  form_.Redraw();
  return true;
}
