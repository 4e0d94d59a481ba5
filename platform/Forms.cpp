#include "Forms.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "Keyboard.h"
#include "WidgetSet.h"

TApplication* Application = nullptr;

namespace {

TCustomForm* mainForm = nullptr;

// The message of the exception being handled; call only inside a catch block.
std::string CurrentExceptionMessage() {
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

}  // namespace

TCustomForm* MainForm() { return mainForm; }

void SetMainForm(TCustomForm* form) { mainForm = form; }

TClipboard& Clipboard() { return CurrentWidgetSet().Clipboard(); }

void ReportException(TObject* sender) {
  // With no application object there is nobody to show the message; the handler has ended all
  // the same, which is what the guard promises.
  if (Application != nullptr) Application->HandleException(sender);
}

TImage::TImage(TForm* owner) : peer_(owner->Peer().CreateImage(*this)) {
  owner->controls_.emplace_back(this);
}

TImage::~TImage() = default;

void TImage::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  peer_->SetBounds(left, top, width, height);
}

TCanvas& TImage::Canvas() {
  if (canvas_ == nullptr) {
    canvas_ = &peer_->CreateCanvas(width_, height_);
    canvas_->OnChange = [this] { peer_->Invalidate(); };
  }
  return *canvas_;
}

void TImage::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  SetKeyDown(VK_SHIFT, (shift & ssShift) != 0);
  SetKeyDown(VK_CONTROL, (shift & ssCtrl) != 0);
  GuardedCall(this, OnMouseDown, this, button, shift, x, y);
  UpdateCursor(x, y);
}

void TImage::MouseMove(TShiftState shift, int x, int y, bool buttonHeld) {
  SetKeyDown(VK_SHIFT, (shift & ssShift) != 0);
  SetKeyDown(VK_CONTROL, (shift & ssCtrl) != 0);
  if (buttonHeld) GuardedCall(this, OnMouseMove, this, shift, x, y);
  UpdateCursor(x, y);
}

void TImage::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  SetKeyDown(VK_SHIFT, (shift & ssShift) != 0);
  SetKeyDown(VK_CONTROL, (shift & ssCtrl) != 0);
  GuardedCall(this, OnMouseUp, this, button, shift, x, y);
  UpdateCursor(x, y);
}

void TImage::MouseWheel(TShiftState shift, int delta, int x, int y) {
  SetKeyDown(VK_SHIFT, (shift & ssShift) != 0);
  SetKeyDown(VK_CONTROL, (shift & ssCtrl) != 0);
  GuardedCall(this, OnMouseWheel, this, shift, delta, x, y);
  UpdateCursor(x, y);
}

void TImage::MouseLeave() { pointer_left_ = true; }

std::optional<TPoint> TImage::PointerPosition() const {
  if (!pointer_seen_ || pointer_left_) return std::nullopt;
  if (pointer_x_ < 0 || pointer_y_ < 0 || pointer_x_ >= width_ || pointer_y_ >= height_) {
    return std::nullopt;
  }
  return Point(pointer_x_, pointer_y_);
}

void TImage::ResolutionChanged() { GuardedCall(this, OnResolutionChange, this); }

void TImage::RefreshCursor() {
  if (pointer_seen_ && !pointer_left_) UpdateCursor(pointer_x_, pointer_y_);
}

void TImage::UpdateCursor(int x, int y) {
  pointer_seen_ = true;
  pointer_left_ = false;
  pointer_x_ = x;
  pointer_y_ = y;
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
  if (!autoRepeat) Follow(key, usLetter, true);
  key_repeated_ = autoRepeat;
  GuardedCall(this, OnKeyDown, this, key, shift);
  key_repeated_ = false;
}

void TForm::KeyUp(int key, TShiftState shift, bool autoRepeat, int usLetter) {
  if (!autoRepeat) Follow(key, usLetter, false);
  GuardedCall(this, OnKeyUp, this, key, shift);
}

void TForm::Deactivate() { ReleaseAllKeys(); }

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
  return data.Files.empty() ? !data.Text.empty() : data.Files.size() == 1;
}

void TForm::DragDrop(const TDropData& data) { GuardedCall(this, OnDragDrop, this, data); }

TApplication::TApplication(TWidgetSet& widgets) : widgets_(widgets) { Application = this; }

TApplication::~TApplication() {
  // A form's destructor takes it off the list, so delete from a copy.
  const std::vector<TForm*> forms = forms_;
  for (TForm* form : forms) delete form;
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  if (initialized_) return;
  widgets_.Initialize();
  initialized_ = true;
}

void TApplication::Adopt(TForm* form) {
  forms_.push_back(form);
  if (main_form_ == nullptr) {
    main_form_ = form;
    SetMainForm(form);
  }
  form->DoCreate();
}

void TApplication::Forget(TForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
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
