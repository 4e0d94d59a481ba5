/*
 * Runs forms with no display: calls on the peers stand for the user's input, and time and queued
 * work move only when told to. An input call first updates the peer's own record of pointer and
 * buttons, then calls the control or form, then paints the images left dirty. Timers and image
 * peers enter themselves in lists of the widget set and the form peer by plain pointer and leave
 * them when destroyed, so those owners must outlive them.
 */
#include "NullForms.h"

#include <algorithm>

#include "RecordingCanvas.h"

std::unique_ptr<TFormPeer> TNullWidgetSet::CreateForm(TForm& form) {
  return std::make_unique<TNullFormPeer>(form, *this);
}

// Returns after showing the form and running one batch of queued calls; it does not wait for the
// form to close.
int TNullWidgetSet::Run(TForm& mainForm) {
  mainForm.Peer().Show();
  RunQueuedCalls();
  return 0;
}

void TNullWidgetSet::RunQueuedCalls() {
  // A call may queue more; those wait for the next time.
  std::vector<std::function<void()>> calls;
  // Swapping also keeps the loop on a vector of its own, which a call that queues another cannot
  // reallocate.
  calls.swap(queued_);
  for (const std::function<void()>& call : calls) GuardedCall(nullptr, call);
}

// The due time counts from now_, the simulated clock, so a timer fires only from within
// AdvanceTime. Destroying it takes it off the list, which is how a tick can stop any timer, its
// own included.
struct TNullWidgetSet::TNullTimer : TTimer {
  TNullWidgetSet& widgets;
  std::chrono::milliseconds period;
  bool repeat;
  std::function<void()> tick;
  TClock::time_point due;
  TNullTimer(TNullWidgetSet& w, std::chrono::milliseconds p, bool r, std::function<void()> t)
      : widgets(w), period(p), repeat(r), tick(std::move(t)), due(w.now_ + p) {
    widgets.timers_.push_back(this);
  }
  ~TNullTimer() override { std::erase(widgets.timers_, this); }
};

std::unique_ptr<TTimer> TNullWidgetSet::StartTimer(std::chrono::milliseconds period, bool repeat,
                                                   std::function<void()> tick) {
  return std::make_unique<TNullTimer>(*this, period, repeat, std::move(tick));
}

namespace {

// Paints nothing: every pixel stays as the canvas began, white or transparent.
class TBlankPixels : public TPixelCanvas {
 public:
  // The size is kept in device pixels: 10 x 20 at ratio 2 becomes 20 x 40.
  TBlankPixels(int width, int height, int ratio, bool transparent)
      : width_(width * ratio), height_(height * ratio), transparent_(transparent) {}
  TCanvas& Canvas() override { return canvas_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Pixels(std::span<std::uint8_t> rgba) override {
    // The same value goes into all four channels, giving opaque white or fully transparent black.
    std::fill(rgba.begin(), rgba.end(), transparent_ ? 0 : 255);
  }

 private:
  TRecordingCanvas canvas_;
  int width_, height_;
  bool transparent_;
};

}  // namespace

std::unique_ptr<TPixelCanvas> TNullWidgetSet::MakePixelCanvas(int width, int height, int ratio,
                                                               bool transparent) {
  if (MakePixels) return MakePixels(width, height, ratio, transparent);
  return std::make_unique<TBlankPixels>(width, height, ratio, transparent);
}

// Runs the ticks due up to and including the end time, in order of due time. Advancing 100 ms from
// 0 with a repeating timer of 40 and a single shot of 50 ticks at 40, 50 and 80, and leaves the
// repeating one due at 120.
void TNullWidgetSet::AdvanceTime(std::chrono::milliseconds by) {
  const TClock::time_point end = now_ + by;
  for (;;) {
    // The timer due first; a tick may start or stop timers, so the list is looked at afresh.
    TNullTimer* next = nullptr;
    for (TNullTimer* t : timers_) {
      // The strict comparison lets the timer started first win when two are due together.
      if (t->due <= end && (next == nullptr || t->due < next->due)) next = t;
    }
    if (next == nullptr) break;
    // The clock stands at the due time while the tick runs, so a timer started by the tick counts
    // from there and may itself fire before this advance ends.
    now_ = next->due;
    // A single shot is done before its tick runs; a repeating one is due again a period on.
    std::function<void()> tick = next->tick;
    if (next->repeat) {
      // At least 1 ms is added, because a period of zero would stay due for ever and the loop
      // would not end.
      next->due += std::max(next->period, std::chrono::milliseconds{1});
    } else {
      next->due = TClock::time_point::max();
    }
    // The tick may destroy its own timer, so a copy of the function is called, and `next` is not
    // used after this.
    GuardedCall(nullptr, tick);
  }
  now_ = end;
}

void TNullWidgetSet::EndSession() {
  if (ending_) GuardedCall(nullptr, ending_);
}

void TNullWidgetSet::EndBySignal() {
  if (ending_) GuardedCall(nullptr, ending_);
  // Set once the keeping has returned, and also when nothing was registered to keep.
  EndedBySignal = true;
}

// A box is a window of its own over the form, as on a real screen, which the surface leaves.
void TNullWidgetSet::ShowError(TForm* owner, const std::string& message) {
  const TModalQuestion up;
  if (owner != nullptr) NullPeer(*owner).Covered();
  Errors.push_back(message);
  // Runs with the message already recorded and the modal question still up, so the hook sees the
  // state a user would act in.
  if (WhileShowingBox) WhileShowingBox();
}

void TNullWidgetSet::ShowWarning(TForm* owner, const std::string& message) {
  const TModalQuestion up;
  if (owner != nullptr) NullPeer(*owner).Covered();
  Warnings.push_back(message);
  if (WhileShowingBox) WhileShowingBox();
}

// The picture is held by address, not copied. When a format occurs twice in `data`, the later
// bytes win.
void TNullClipboard::Assign(TImage* picture, const std::vector<TClipboardData>& data) {
  Clear();
  picture_ = picture;
  for (const TClipboardData& d : data) data_[d.Format] = d.Bytes;
  ++assignments_;
}

TClipboardRead TNullClipboard::Read(const std::vector<std::string_view>& formats,
                                    std::size_t maxBytes) {
  last_read_limit_ = maxBytes;
  if (WhileReading) {
    // As on X11, the user's input that comes while the read waits is carried out after it.
    TInputHold hold;
    WhileReading();
  }
  // Looked at after WhileReading, so the hook can still change what this read finds, as another
  // program might while the read waits.
  if (silent_owner_) {
    TClipboardRead read;
    read.Result = TClipboardRead::TResult::NoAnswer;
    return read;
  }
  auto sizeOf = [&](std::string_view format) -> std::optional<std::size_t> {
    // The size comes from the number alone, so an entry can claim a huge size with no memory
    // behind it; bytesOf builds the text only when called.
    if (huge_size_ > 0 && format == huge_format_) return huge_size_;
    const auto it = data_.find(format);
    if (it == data_.end()) return std::nullopt;
    return it->second.size();
  };
  auto bytesOf = [&](std::string_view format) {
    // A read that would take a huge entry whole gets it whole, as from another program.
    return format == huge_format_ ? std::string(huge_size_, 'x') : Data(format);
  };
  auto hasPicture = [&] { return picture_ != nullptr || foreign_picture_; };
  TClipboardRead read = ReadHeldEntry(formats, maxBytes, sizeOf, bytesOf, hasPicture);
  read.SizeAtLeast = read.Result == TClipboardRead::TResult::TooLong &&
                     read.Format == huge_format_ && huge_in_parts_;
  return read;
}

std::string TNullClipboard::Data(std::string_view format) const {
  const auto it = data_.find(format);
  return it == data_.end() ? std::string() : it->second;
}

void TNullClipboard::SetData(std::string_view format, std::string bytes) {
  Clear();
  data_.emplace(std::string(format), std::move(bytes));
}

void TNullClipboard::SetHugeData(std::string_view format, std::size_t size, bool inParts) {
  Clear();
  huge_format_ = format;
  huge_size_ = size;
  huge_in_parts_ = inParts;
}

void TNullClipboard::SetForeignPicture() {
  Clear();
  foreign_picture_ = true;
}

void TNullClipboard::SetSilentOwner() {
  Clear();
  silent_owner_ = true;
}

// Each setter starts here, so the kinds of content never mix: data put after a silent owner is
// readable again. The count of assignments and the last read limit are kept.
void TNullClipboard::Clear() {
  data_.clear();
  huge_format_.clear();
  huge_size_ = 0;
  huge_in_parts_ = false;
  picture_ = nullptr;
  foreign_picture_ = false;
  silent_owner_ = false;
}

TNullImagePeer::TNullImagePeer(TImage& image, TNullWidgetSet& widgets, TNullFormPeer& form)
    : image_(image), widgets_(widgets), form_(form) {
  form_.images_.push_back(this);
}

TNullImagePeer::~TNullImagePeer() {
  std::vector<TNullImagePeer*>& images = form_.images_;
  images.erase(std::remove(images.begin(), images.end(), this), images.end());
}

void TNullImagePeer::SetBounds(int left, int top, int width, int height) {
  bounds_ = Rect(left, top, left + width, top + height);
}

TCanvas& TNullImagePeer::CreateCanvas(int width, int height) {
  // The peer owns the canvas; a second call would destroy the one that the first caller's
  // reference leads to.
  canvas_ = widgets_.MakeCanvas ? widgets_.MakeCanvas(width, height)
                                : std::make_unique<TRecordingCanvas>();
  return *canvas_;
}

TShiftState TNullImagePeer::WithButtons(TShiftState shift) const {
  if (held_.count(mbLeft) != 0) shift |= ssLeft;
  if (held_.count(mbRight) != 0) shift |= ssRight;
  if (held_.count(mbMiddle) != 0) shift |= ssMiddle;
  return shift;
}

void TNullImagePeer::Press(int x, int y, TMouseButton button, TShiftState shift) {
  server_pointer_ = Point(x, y);
  // The button is added before the handler runs, so MouseDown finds it in its shift state. Release
  // removes it first: with left and right held, releasing right gives MouseUp ssLeft without
  // adding ssRight.
  held_.insert(button);
  image_.MouseDown(button, WithButtons(shift), x, y);
  form_.Paint();
}

void TNullImagePeer::Move(int x, int y, TShiftState shift) {
  server_pointer_ = Point(x, y);
  image_.MouseMove(WithButtons(shift), x, y, ButtonHeld());
  form_.Paint();
}

void TNullImagePeer::Release(int x, int y, TMouseButton button, TShiftState shift) {
  server_pointer_ = Point(x, y);
  const auto it = held_.find(button);
  // A release without a press leaves held_ alone but still reaches the control.
  if (it != held_.end()) held_.erase(it);
  image_.MouseUp(button, WithButtons(shift), x, y);
  form_.Paint();
}

void TNullImagePeer::Wheel(int x, int y, int delta, TShiftState shift) {
  server_pointer_ = Point(x, y);
  image_.MouseWheel(WithButtons(shift), delta, x, y);
  form_.Paint();
}

void TNullImagePeer::Leave() {
  server_pointer_.reset();
  image_.MouseLeave();
}

// Unlike Leave, this keeps server_pointer_: the control is told that the pointer has gone, though
// the pointer itself has not moved.
void TNullImagePeer::Covered() { image_.MouseLeave(); }

void TNullImagePeer::Paint() {
  // However often the image was marked dirty since the last call, it counts as one paint.
  if (!dirty_) return;
  dirty_ = false;
  ++paints_;
}

std::unique_ptr<TImagePeer> TNullFormPeer::CreateImage(TImage& image) {
  return std::make_unique<TNullImagePeer>(image, widgets_, *this);
}

void TNullFormPeer::SetClientSize(int width, int height) {
  client_width_ = width;
  client_height_ = height;
}

namespace {

int PlaceOf(int key, int usLetter) {
  if (usLetter != TNullFormPeer::kUsLayout) return usLetter;
  // With kUsLayout a letter key stands in its own place and other keys give 0: 'Q' gives 'Q', '5'
  // gives 0. An explicit usLetter of 'A' with key 'Q' gives 'A'.
  return key >= 'A' && key <= 'Z' ? key : 0;
}

}  // namespace

void TNullFormPeer::KeyPress(int key, TShiftState shift, bool autoRepeat, int usLetter) {
  form_.KeyDown(key, shift, autoRepeat, PlaceOf(key, usLetter));
  Paint();
}

void TNullFormPeer::KeyRelease(int key, TShiftState shift, bool autoRepeat, int usLetter) {
  form_.KeyUp(key, shift, autoRepeat, PlaceOf(key, usLetter));
  Paint();
}

void TNullFormPeer::LoseFocus() { form_.Deactivate(); }

void TNullFormPeer::Covered() {
  // A handler run from here must not create or destroy images of this form, since that would
  // change the list being walked.
  for (TNullImagePeer* image : images_) image->Covered();
}

// A close only hides the form and counts it; the form is not destroyed. Painting follows a refusal
// too, as CloseQuery may have changed the images.
bool TNullFormPeer::RequestClose() {
  const bool closes = form_.CloseQuery();
  if (closes) {
    shown_ = false;
    ++closes_;
  }
  Paint();
  return closes;
}

bool TNullFormPeer::Drop(const TDropData& data) {
  if (!form_.AcceptsDrop(data)) return false;
  form_.DragDrop(data);
  Paint();
  return true;
}

void TNullFormPeer::Paint() {
  for (TNullImagePeer* image : images_) image->Paint();
}

// The cast is unchecked, so the form must have been made with this backend.
TNullFormPeer& NullPeer(TForm& form) { return static_cast<TNullFormPeer&>(form.Peer()); }

TNullImagePeer& NullPeer(TImage& image) { return static_cast<TNullImagePeer&>(image.Peer()); }
