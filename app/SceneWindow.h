// What the editing units reach of the main window: its scene, what the mouse holds, its image and
// title, and its redraw. The main window (TForm1, Unit1.h) is the one window of this kind; the
// units see it only through this, so that none of them depends on the window itself.
#pragma once

#include <cstdint>
#include <string>

#include "FigureUnit.h"
#include "Forms.h"
#include "Graphics.h"
#include "Scene.h"
#include "ScenePicture.h"

/// Colour of the root handles, $00BBGGRR: red FF, green 88, blue 00, an orange.
inline constexpr TColor RootColor = kRootHandleColor;

class TSceneWindow : public TForm {
 public:
  /// The drawing surface, 340 x 340 pixels at the top left of the client area; owned by the form.
  TImage* Image1 = nullptr;
  /// GripNone, GripRoot or the index of the segment whose end handle is held (0 .. 127).
  std::int8_t Grip = GripNone;
  /// Index in Figures of the figure held; meaningful while Grip is not GripNone.
  std::int8_t GripFigure = 0;
  /// The scene: at start-up figure 0 is the manikin and figure 1 the chain. Presses and the hit
  /// test ask the figures in index order, and each is drawn over the ones before it.
  TScene Figures;
  /// Whether the surface shows the handles and the rings of pins (H); pictures that leave the
  /// program show what the surface shows. A hidden handle can still be taken.
  bool HandlesShown = true;

  /// Whether the mouse holds a handle: while it does, no command changes the scene.
  bool Held() const { return Grip != GripNone; }
  /// The figure whose handle the mouse holds. Precondition: Held().
  TSceneFigure& HeldFigure() { return Figures[static_cast<std::size_t>(GripFigure)]; }

  /// Clears the whole bitmap and draws figure 0, then figure 1 and so on, each with its handles
  /// and the rings of its pins.
  void Redraw();
  /// What Redraw draws, onto any canvas of the image's size.
  void DrawScene(TCanvas& canvas) const;
  /// What Redraw draws, as an SVG document.
  std::string PictureSvg() const;
};
