#include "Forms.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <stdexcept>

#include "Keyboard.h"
#include "WidgetSet.h"

TApplication* Application = nullptr;

namespace {

TCustomForm* mainForm = nullptr;

// The message of the exception being handled; call only inside a catch block.
std::string CurrentExceptionMessage() {
  // The bare throw raises the current exception again so that its type can be told apart here;
  // with none being handled it would end the program through std::terminate.
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

TWidgetSet& CurrentWidgetSet() {
  if (Application == nullptr) throw std::logic_error("a form needs the application object");
  return Application->WidgetSet();
}

// The input that came while a hold lived, each with the form or control it is for.
struct HeldInput {
  const void* Owner;
  std::function<void()> Run;
};
int holds = 0;
int handling = 0;  // input handlers of forms and controls running, one inside another
bool replaying = false;
bool replayQueued = false;
std::deque<HeldInput> held;

// Runs the input held so far, in order, unless a hold lives again.
void CarryOutHeld() {
  replayQueued = false;
  if (replaying) return;
  replaying = true;
  while (!held.empty() && holds == 0) {
    const std::function<void()> run = std::move(held.front().Run);
    held.pop_front();
    ++handling;
    run();
    --handling;
  }
  replaying = false;
}

// Keeps `run` for later while input is held; false when it is to run now, which costs nothing.
// What comes while the held input is carried out (the close a held close request makes again,
// say) runs at once, in its place.
template <class F>
bool Hold(const void* owner, F&& run) {
  if (holds == 0 && (held.empty() || replaying)) return false;
  held.push_back({owner, std::function<void()>(std::forward<F>(run))});
  return true;
}

void Forget(const void* owner) {
  held.erase(std::remove_if(held.begin(), held.end(),
                            [owner](const HeldInput& h) { return h.Owner == owner; }),
             held.end());
}

// Runs an input handler; once the outermost has returned, what came meanwhile is carried out.
template <class F>
void Handling(F handler) {
  ++handling;
  handler();
  --handling;
  if (handling == 0 && holds == 0 && !held.empty()) CarryOutHeld();
}

}  // namespace

TInputHold::TInputHold() { ++holds; }

TInputHold::~TInputHold() {
  if (--holds > 0 || held.empty()) return;
  if (handling > 0) return;  // the handler that waited carries it out when it returns
  // From the backend's own event delivery: not inside it, where a box would be shown inside a
  // drop or an event.
  if (Application == nullptr) {
    CarryOutHeld();
  } else if (!replayQueued) {
    replayQueued = true;
    Application->WidgetSet().QueueCall(CarryOutHeld);
  }
}

bool TInputHold::Holding() { return holds > 0 || (!held.empty() && !replaying); }

TCustomForm* MainForm() { return mainForm; }

void SetMainForm(TCustomForm* form) { mainForm = form; }

TClipboard& Clipboard() { return CurrentWidgetSet().Clipboard(); }

void ReportException(TObject* sender) {
  // With no application object there is nobody to show the message; the handler has ended all
  // the same, which is what the guard promises.
  if (Application != nullptr) Application->HandleException(sender);
}

// The owner's list holds this object in a unique_ptr from here on, so a control must come from new
// and nobody else may delete it.
TImage::TImage(TForm* owner) : peer_(owner->Peer().CreateImage(*this)) {
  owner->controls_.emplace_back(this);
}

TImage::~TImage() { Forget(this); }

void TImage::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  peer_->SetBounds(left, top, width, height);
}

TCanvas& TImage::Canvas() {
  // The bitmap is asked for at the size held now: a first use before SetBounds would ask for 0 x
  // 0.
  if (canvas_ == nullptr) {
    canvas_ = &peer_->CreateCanvas(width_, height_);
    canvas_->OnChange = [this] { peer_->Invalidate(); };
  }
  return *canvas_;
}

void TImage::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (Hold(this, [=, this] { DoMouseDown(button, shift, x, y); })) return;
  Handling([&] { DoMouseDown(button, shift, x, y); });
}

void TImage::MouseMove(TShiftState shift, int x, int y, bool buttonHeld) {
  if (Hold(this, [=, this] { DoMouseMove(shift, x, y, buttonHeld); })) return;
  Handling([&] { DoMouseMove(shift, x, y, buttonHeld); });
}

void TImage::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (Hold(this, [=, this] { DoMouseUp(button, shift, x, y); })) return;
  Handling([&] { DoMouseUp(button, shift, x, y); });
}

void TImage::MouseWheel(TShiftState shift, int delta, int x, int y) {
  if (Hold(this, [=, this] { DoMouseWheel(shift, delta, x, y); })) return;
  Handling([&] { DoMouseWheel(shift, delta, x, y); });
}

void TImage::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  SetKeyDown(VK_SHIFT, (shift & ssShift) != 0);
  SetKeyDown(VK_CONTROL, (shift & ssCtrl) != 0);
  GuardedCall(this, OnMouseDown, this, button, shift, x, y);
  UpdateCursor(x, y);
}

void TImage::DoMouseMove(TShiftState shift, int x, int y, bool buttonHeld) {
  SetKeyDown(VK_SHIFT, (shift & ssShift) != 0);
  SetKeyDown(VK_CONTROL, (shift & ssCtrl) != 0);
  if (buttonHeld) GuardedCall(this, OnMouseMove, this, shift, x, y);
  UpdateCursor(x, y);
}

void TImage::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  SetKeyDown(VK_SHIFT, (shift & ssShift) != 0);
  SetKeyDown(VK_CONTROL, (shift & ssCtrl) != 0);
  GuardedCall(this, OnMouseUp, this, button, shift, x, y);
  UpdateCursor(x, y);
}

void TImage::DoMouseWheel(TShiftState shift, int delta, int x, int y) {
  SetKeyDown(VK_SHIFT, (shift & ssShift) != 0);
  SetKeyDown(VK_CONTROL, (shift & ssCtrl) != 0);
  GuardedCall(this, OnMouseWheel, this, shift, delta, x, y);
  UpdateCursor(x, y);
}

void TImage::MouseLeave() {
  if (Hold(this, [this] { pointer_left_ = true; })) return;
  pointer_left_ = true;
}

std::optional<TPoint> TImage::PointerPosition() const {
  // A leave says only that some window came between: a dialog over the surface takes the pointer
  // from it without the pointer moving, and no event tells when the dialog has gone.
  std::optional<TPoint> at;
  if (pointer_seen_ && !pointer_left_) {
    at = Point(pointer_x_, pointer_y_);
  } else {
    at = peer_->PointerPosition();
  }
  if (!at || at->X < 0 || at->Y < 0 || at->X >= width_ || at->Y >= height_) return std::nullopt;
  return at;
}

void TImage::ResolutionChanged() { GuardedCall(this, OnResolutionChange, this); }

void TImage::RefreshCursor() {
  if (pointer_seen_ && !pointer_left_) UpdateCursor(pointer_x_, pointer_y_);
}

void TImage::UpdateCursor(int x, int y) {
  // Stored before OnCursorAt is asked, so PointerPosition already answers for this event there.
  // The mouse handler ran earlier, and inside it PointerPosition still gave the place of the event
  // before.
  pointer_seen_ = true;
  pointer_left_ = false;
  pointer_x_ = x;
  pointer_y_ = y;
  // Stays the arrow when the query throws, since the assignment below is then never completed.
  TCursor wanted = crArrow;
  if (OnCursorAt) {
    try {
      wanted = OnCursorAt(x, y);
    } catch (...) {
      ReportException(this);
    }
  }
  peer_->SetCursor(wanted);
}

TForm::TForm() : peer_(CurrentWidgetSet().CreateForm(*this)) {}

TForm::~TForm() {
  Forget(this);
  controls_.clear();
  peer_.reset();
  if (::MainForm() == this) SetMainForm(nullptr);
  if (Application != nullptr) Application->Forget(this);
}

void TForm::SetClientSize(int width, int height) {
  client_width_ = width;
  client_height_ = height;
  peer_->SetClientSize(width, height);
}

void TForm::Close() { peer_->Close(); }

void TForm::CaptionChanged() { peer_->SetCaption(Caption()); }

void TForm::DoCreate() { GuardedCall(this, OnCreate, this); }

namespace {

// The keys whose held state a drag reads.
bool Tracked(int key) { return key == VK_CAPITAL || key == VK_SHIFT || key == VK_CONTROL; }

void Follow(int key, int usLetter, bool down) {
  if (Tracked(key)) SetKeyDown(key, down);
  // Whatever the layout makes of it: the B key of a Dvorak layout is elsewhere, and types X.
  if (usLetter == 'B') SetKeyDown(VK_B_PLACE, down);
}

}  // namespace

void TForm::KeyDown(int key, TShiftState shift, bool autoRepeat, int usLetter) {
  if (Hold(this, [=, this] { DoKeyDown(key, shift, autoRepeat, usLetter); })) return;
  Handling([&] { DoKeyDown(key, shift, autoRepeat, usLetter); });
}

void TForm::KeyUp(int key, TShiftState shift, bool autoRepeat, int usLetter) {
  if (Hold(this, [=, this] { DoKeyUp(key, shift, autoRepeat, usLetter); })) return;
  Handling([&] { DoKeyUp(key, shift, autoRepeat, usLetter); });
}

void TForm::DoKeyDown(int key, TShiftState shift, bool autoRepeat, int usLetter) {
  if (!autoRepeat) Follow(key, usLetter, true);
  key_repeated_ = autoRepeat;
  GuardedCall(this, OnKeyDown, this, key, shift);
  key_repeated_ = false;
}

void TForm::DoKeyUp(int key, TShiftState shift, bool autoRepeat, int usLetter) {
  if (!autoRepeat) Follow(key, usLetter, false);
  GuardedCall(this, OnKeyUp, this, key, shift);
}

void TForm::Deactivate() {
  if (Hold(this, [] { ReleaseAllKeys(); })) return;
  ReleaseAllKeys();
}

namespace {

int questions_up = 0;

}  // namespace

TModalQuestion::TModalQuestion() { ++questions_up; }

TModalQuestion::~TModalQuestion() { --questions_up; }

bool TModalQuestion::Up() { return questions_up > 0; }

bool TForm::CloseQuery() {
  // A close by the window manager, a task bar or a logout can come while the program waits for
  // an answer; closing then would end the program inside the question, with nothing saved.
  if (TModalQuestion::Up()) return false;
  // Asked again by the path every close takes, so that the answer is the one given then.
  if (Hold(this, [this] { peer_->Close(); })) return false;
  bool canClose = true;
  if (!OnCloseQuery) return canClose;
  try {
    OnCloseQuery(this, canClose);
  } catch (...) {
    // What the handler meant to keep may not be kept yet.
    ReportException(this);
    return false;
  }
  return canClose;
}

bool TForm::AcceptsDrop(const TDropData& data) const {
  if (!OnDragDrop) return false;
  if (!data.Files.empty()) return data.Files.size() == 1;
  return !data.Text.empty() || data.TextRead != TDropData::TTextRead::Read;
}

void TForm::DragDrop(const TDropData& data) {
  Handling([&] { GuardedCall(this, OnDragDrop, this, data); });
}

TApplication::TApplication(TWidgetSet& widgets) : widgets_(widgets) { Application = this; }

TApplication::~TApplication() {
  // A form's destructor takes it off the list, so delete from a copy.
  const std::vector<TForm*> forms = forms_;
  for (TForm* form : forms) delete form;
  // Cleared after the loop, since the form destructors reach Forget through this pointer. The test
  // leaves it alone if a later application object has taken it over.
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  // Run calls this as well, so a repeat must do nothing. The flag is set only after the backend
  // has started, so a start that throws can be tried again.
  if (initialized_) return;
  widgets_.Initialize();
  initialized_ = true;
}

void TApplication::Adopt(TForm* form) {
  // Listing the form and choosing the main window come before DoCreate, so an OnCreate handler
  // that calls MainForm() already finds one.
  forms_.push_back(form);
  if (main_form_ == nullptr) {
    main_form_ = form;
    SetMainForm(form);
  }
  form->DoCreate();
}

void TApplication::Forget(TForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  // No other form moves up: the next one adopted becomes the main window, and until then Run
  // returns 0.
  if (main_form_ == form) main_form_ = nullptr;
}

int TApplication::Run() {
  Initialize();
  if (main_form_ == nullptr) return 0;
  return widgets_.Run(*main_form_);
}

void TApplication::HandleException(TObject* Sender) {
  const std::string message = CurrentExceptionMessage();
  if (OnException) {
    OnException(Sender, message);
  } else {
    ShowException(message);
  }
}

void TApplication::ShowException(const std::string& Message) {
  widgets_.ShowError(main_form_, Message);
}

void TApplication::ShowWarning(const std::string& Message) {
  widgets_.ShowWarning(main_form_, Message);
}
