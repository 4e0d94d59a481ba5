#include "Editing.h"

#include <utility>

#include "CopyPaste.h"
#include "Unit1.h"

bool IsCloseKey(int key, TShiftState shift) {
  return (key == 'Q' || key == 'W') && shift == ssCtrl;
}

TEditing::TEditing(TForm1& form)
    : form_(form),
      history_(form),
      pins_(form, history_),
      mirror_(form, history_),
      scene_(form, history_),
      scene_file_(form, *this) {}

void TEditing::MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  form_.Image1MouseDown(sender, button, shift, x, y);
  history_.FollowGrip();
  reach_.Press(form_);
  pins_.Press();
}

void TEditing::MouseMove(TObject* sender, TShiftState shift, int x, int y) {
  if (reach_.Move(form_, x, y)) {
    // The pins put back what the reach carried off them, and one redraw shows both.
    pins_.Move(true);
    form_.Redraw();
    return;
  }
  form_.Image1MouseMove(sender, shift, x, y);
}

void TEditing::Posed() { pins_.Move(false); }

void TEditing::MouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  form_.Image1MouseUp(sender, button, shift, x, y);
  history_.FollowGrip();
  reach_.Release();
}

void TEditing::MouseWheel(TObject*, TShiftState, int delta, int x, int y) {
  scene_.Wheel(delta, x, y);
}

void TEditing::KeyDown(TObject*, int key, TShiftState shift) {
  // A key that undid, redid or cancelled a drag means nothing more.
  const THistoryKey what = HistoryKeyOf(key, shift);
  if (history_.KeyDown(key, shift)) {
    if (what == THistoryKey::kUndo || what == THistoryKey::kRedo) {
      scene_file_.StepPutBack(history_.History().LastMoved(), what == THistoryKey::kUndo);
    }
    // The handles moved, or the grip let go, under a pointer that stayed where it was.
    form_.Image1->RefreshCursor();
    return;
  }
  if (scene_.KeyDown(key, shift) || pins_.KeyDown(key, shift) || mirror_.KeyDown(key, shift) ||
      scene_file_.KeyDown(key, shift)) {
    form_.Image1->RefreshCursor();
    return;
  }
  if (IsCopyKey(key, shift)) Copy();
  if (IsPasteKey(key, shift)) {
    Paste();
    form_.Image1->RefreshCursor();
  }
  // Through the window's own close path, which the close button takes as well. Like every other
  // command key it waits for the mouse to let go: a close in the middle of a drag would leave
  // the drag half done, in no step of the history.
  if (IsCloseKey(key, shift) && form_.Grip == GripNone) form_.Close();
}

void TEditing::Copy() {
  if (form_.Grip != GripNone) return;
  CopyScene(form_, Clipboard());
}

void TEditing::Paste() {
  if (form_.Grip != GripNone || pasting_) return;
  TPoseRead read;
  {
    // Reading may wait for another program, and the window goes on taking what is not input
    // meanwhile: a drop among it.
    struct Reading {
      bool& flag;
      explicit Reading(bool& f) : flag(f) { flag = true; }
      ~Reading() { flag = false; }
    } reading(pasting_);
    read = PastedPose(Clipboard());
  }
  if (!read.Error.empty()) {
    Application->ShowWarning(read.Error);
  } else {
    ReplaceScene(std::move(read.Figures));
  }
  if (held_drop_) {
    const TDropData drop = std::move(*held_drop_);
    held_drop_.reset();
    scene_file_.DragDrop(nullptr, drop);
  }
}

void TEditing::DragDrop(TObject* sender, const TDropData& data) {
  if (pasting_) {
    held_drop_ = data;
    return;
  }
  scene_file_.DragDrop(sender, data);
}

void TEditing::ReplaceScene(std::vector<TFigurePose>&& poses) {
  TScene scene = SceneOf(std::move(poses));
  // A swap cannot fail, so the scene is never left half replaced.
  history_.RecordChange([&] { form_.Figures.swap(scene); });
  form_.Redraw();
}
