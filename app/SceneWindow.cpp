/*
 * Draws the window's figures on its image, on a canvas handed in or as SVG, all with the same
 * colours and handle setting.
 */
#include "SceneWindow.h"

#include "ScenePicture.h"

void TSceneWindow::Redraw() {
  Image1->Canvas().BeginFrame();
  DrawScene(Image1->Canvas());
}

void TSceneWindow::DrawScene(TCanvas& canvas) const {
  ::DrawScene(Figures, canvas, Image1->ClientRect(), clRed, RootColor, HandlesShown);
}

std::string TSceneWindow::PictureSvg() const {
  return SceneSvg(Figures, Image1->Width(), Image1->Height(), clRed, RootColor, HandlesShown);
}
