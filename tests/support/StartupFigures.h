// The scene the window shows at start-up and its full redraw, for the tests and benchmarks that
// start from it.
#pragma once

#include <vector>

#include "BuiltinTypes.h"
#include "FigureUnit.h"
#include "Graphics.h"

/// The window's root handle colour, $00BBGGRR: an orange.
inline constexpr TColor StartupRootColor = 0x0088FF;

/// Builds the figure types anew, then the two figures as the window places them: the manikin
/// (index 0) with its root at the surface's centre (170, 170) at scale 1.4, the chain (index 1)
/// with its root at (10, 310) at scale 1.
inline std::vector<TFigure> StartupFigures() {
  BuildFigureTypes();
  std::vector<TFigure> figures(2);
  figures[0].SetType(ManikinType);
  figures[0].MoveBy(RealPoint(170, 170));
  figures[0].SetScale(1.4f);
  figures[1].SetType(ChainType);
  figures[1].MoveBy(RealPoint(10, 310));
  return figures;
}

/// What the window does after every move: clears the 340 x 340 surface and draws each figure with
/// its handles, in order.
inline void DrawScene(TCanvas& canvas, const std::vector<TFigure>& figures) {
  canvas.FillRect(Rect(0, 0, 340, 340));
  for (const TFigure& f : figures) {
    f.Draw(canvas, 1.0f);
    f.DrawHandles(canvas, clRed, StartupRootColor);
  }
}
