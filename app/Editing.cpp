#include "Editing.h"

#include <functional>
#include <optional>

#include "Commands.h"
#include "Unit1.h"

TEditing::TEditing(TForm1& form)
    : form_(form),
      history_(form),
      pins_(form, history_),
      mirror_(form, history_),
      scene_(form, history_),
      scene_file_(form, history_),
      copy_paste_(form, history_, scene_file_),
      export_(form, history_),
      recovery_(form, history_, scene_file_),
      frames_(form, history_),
      strip_(form) {
  scene_file_.OnSaved = [this] { recovery_.Keep(); };
  scene_file_.OnLeft = [this] { recovery_.Forget(); };
  form_.OnRedrawn = std::bind_front(&TFrameStrip::Follow, &strip_);
  strip_.OnPick = std::bind_front(&TFrames::Pick, &frames_);
  strip_.OnRateWheel = [this](int notches) {
    // Unsaved work as much as the rate keys' change: the recovery copy follows it.
    recovery_.Changed();
    frames_.ChangeRate(notches);
    recovery_.Changed();
  };
}

TEditing::~TEditing() { form_.OnRedrawn = nullptr; }

void TEditing::Started() {
  scene_file_.Started();
  recovery_.Started();
}

void TEditing::MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  // A press stops playback at the frame shown, and takes nothing.
  if (frames_.Playing()) {
    frames_.Stop();
    return;
  }
  recovery_.Changed();
  scene_.EndWheelRun();
  form_.Image1MouseDown(sender, button, shift, x, y);
  history_.FollowGrip();
  reach_.Press(form_);
  pins_.Press();
  strip_.Press();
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
  recovery_.Changed();
  form_.Image1MouseUp(sender, button, shift, x, y);
  history_.FollowGrip();
  reach_.Release();
  strip_.Release();
}

void TEditing::MouseWheel(TObject*, TShiftState, int delta, int x, int y) {
  if (frames_.Playing()) return;
  recovery_.Changed();
  scene_.Wheel(delta, x, y);
}

void TEditing::KeyDown(TObject*, int key, TShiftState shift) {
  // After the command as well: a paste or a dialog may have waited longer than the copy's delay.
  recovery_.Changed();
  Command(key, shift);
  recovery_.Changed();
}

void TEditing::Command(int key, TShiftState shift) {
  history_.EndRun();
  scene_.EndWheelRun();
  const TCommand what = CommandOf(key, shift);
  if (what == TCommand::kNone) return;
  // While the frames play nothing edits; Space and Esc stop them.
  if (frames_.Playing()) {
    if (!ActsWhilePlaying(what) || (what == TCommand::kPlay && form_.KeyRepeated())) return;
    if (what != TCommand::kClose) {
      frames_.Stop();
      return;
    }
  }
  // A command in the middle of a drag would leave the drag half done, in no step of the history,
  // or take the mouse from it with a dialog.
  if (form_.Held() && !ActsWhileHeld(what)) return;
  // A key that toggles, held past the keyboard's repeat delay, must not toggle back.
  if (ActsOncePerPress(what) && form_.KeyRepeated()) return;
  std::optional<TPoint> at;
  if (NeedsPointer(what)) {
    at = form_.Image1->PointerPosition();
    if (!at) return;
  }
  switch (what) {
    case TCommand::kUndo:
      if (!history_.Undo()) return;
      break;
    case TCommand::kRedo:
      if (!history_.Redo()) return;
      break;
    case TCommand::kCancel:
      if (!history_.Cancel()) return;
      break;
    case TCommand::kCopy:
      form_.WithoutGhosts([&] { copy_paste_.Copy(); });
      return;
    case TCommand::kPaste:
      copy_paste_.Paste();
      break;
    case TCommand::kPin:
      pins_.Toggle(*at);
      break;
    case TCommand::kMirror:
      mirror_.Flip(*at);
      break;
    case TCommand::kHandles:
      form_.HandlesShown = !form_.HandlesShown;
      form_.Redraw();
      break;
    case TCommand::kSave:
      scene_file_.Save();
      break;
    case TCommand::kSaveAs:
      scene_file_.SaveAs();
      break;
    case TCommand::kOpen:
      scene_file_.Open();
      break;
    case TCommand::kExport:
      // The export draws the frames themselves, never the onion skin.
      export_.Export();
      break;
    case TCommand::kClose:
      // Through the window's own close path, which the close button takes as well.
      form_.Close();
      return;
    default:
      if (!frames_.Run(what)) scene_.Run(what, *at);
      break;
  }
  // The handles moved, or the grip let go, under a pointer that stayed where it was.
  form_.Image1->RefreshCursor();
}

void TEditing::DragDrop(TObject* sender, const TDropData& data) {
  if (frames_.Playing()) return;
  recovery_.Changed();
  copy_paste_.DragDrop(sender, data);
  recovery_.Changed();
}
