/*
 * Turns the figure under a point left for right by running MirrorFigure inside the history's
 * RecordChange, then redraws the window or shows a warning.
 */
#include "Mirror.h"

#include <cmath>
#include <optional>

#include "History.h"
#include "Numeric.h"
#include "PoseText.h"
#include "Reach.h"
#include "SceneWindow.h"

TMirror::TMirror(TSceneWindow& form, TWindowHistory& history) : form_(form), history_(history) {}

void TMirror::Flip(TPoint at) {
  const int f = FigureUnder(form_.Figures, at);
  if (f < 0) return;
  TSceneFigure& figure = form_.Figures[static_cast<std::size_t>(f)];
  bool flipped = false;
  history_.RecordChange([&] { flipped = MirrorFigure(figure); });
  // The lambda's captured flag; a false from MirrorFigure skips the redraw.
  if (!flipped) {
    Application->ShowWarning(kMirrorTooFarMessage);
    return;
  }
  form_.Redraw();
}
