#include "SceneWindow.h"

#include "ScenePicture.h"

void TSceneWindow::Redraw() {
  FollowBackdrop(Image1->Canvas());
  Image1->Canvas().BeginFrame();
  DrawScene(Image1->Canvas());
  if (OnRedrawn) OnRedrawn();
}

void TSceneWindow::FollowBackdrop(TCanvas& canvas) const {
  if (!canvas.KeepsBackdrop()) return;
  if (!OnionSkin || Animation.Count() < 2) {
    if (canvas.HasBackdrop()) canvas.SetBackdrop(nullptr);
    return;
  }
  ghosts_.Follow(Animation);
  if (canvas.HasBackdrop() && backdrop_version_ == ghosts_.Version()) return;
  backdrop_version_ = ghosts_.Version();
  const std::function<void(TCanvas&)> draw = [this](TCanvas& layer) {
    layer.FillRect(Image1->ClientRect());
    ghosts_.DrawOn(layer);
  };
  canvas.SetBackdrop(&draw);
}

void TSceneWindow::DrawScene(TCanvas& canvas) const {
  // Behind the frame already, on a canvas that keeps it.
  if (canvas.HasBackdrop()) {
    ::DrawScene(Figures, canvas, Image1->ClientRect(), clRed, RootColor, HandlesShown);
    return;
  }
  if (OnionSkin && Animation.Count() > 1) {
    // The ghosts first, every one of them the same calls from one move to the next: the canvas
    // paints again only where the current frame changed.
    ghosts_.Follow(Animation);
    canvas.FillRect(Image1->ClientRect());
    ghosts_.DrawOn(canvas);
    DrawFigures(Figures, canvas, clRed, RootColor, HandlesShown);
    return;
  }
  ::DrawScene(Figures, canvas, Image1->ClientRect(), clRed, RootColor, HandlesShown);
}

void TSceneWindow::ShowFrame(std::size_t i) {
  if (Held() || i >= Animation.Count()) return;
  Animation.GoTo(i);
  Redraw();
}

std::string TSceneWindow::PictureSvg() const {
  return SceneSvg(Figures, Image1->Width(), Image1->Height(), clRed, RootColor, HandlesShown);
}
