#include "Editing.h"

#include <functional>

#include "Unit1.h"

TEditing::TEditing(TForm1& form) : form_(form), history_(form) {
  TImage& image = *form.Image1;
  image.OnMouseDown = std::bind_front(&TEditing::MouseDown, this);
  image.OnMouseMove = std::bind_front(&TEditing::MouseMove, this);
  image.OnMouseUp = std::bind_front(&TEditing::MouseUp, this);
  // A bitmap rebuilt for a denser or coarser screen holds its old picture scaled; drawn again it
  // is as sharp as the screen allows.
  image.OnResolutionChange = [this](TObject*) { form_.Redraw(); };
  form.OnKeyDown = std::bind_front(&TEditing::KeyDown, this);
  form.OnKeyUp = std::bind_front(&TEditing::KeyUp, this);
}

void TEditing::MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  form_.Image1MouseDown(sender, button, shift, x, y);
  history_.FollowGrip();
  reach_.Press(form_);
}

void TEditing::MouseMove(TObject* sender, TShiftState shift, int x, int y) {
  if (reach_.Move(form_, x, y)) return;
  form_.Image1MouseMove(sender, shift, x, y);
}

void TEditing::MouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  form_.Image1MouseUp(sender, button, shift, x, y);
  history_.FollowGrip();
  reach_.Release();
}

void TEditing::KeyDown(TObject*, int key, TShiftState shift) {
  // A key that undid, redid or cancelled a drag means nothing more.
  if (history_.KeyDown(key, shift)) return;
}

void TEditing::KeyUp(TObject*, int, TShiftState) {}
