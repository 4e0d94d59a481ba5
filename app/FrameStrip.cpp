/*
 * Paints a row of small frame pictures below the surface and turns clicks and wheel turns on it
 * into calls to OnPick and OnRateWheel. Follow runs after the window's redraws: it shows or hides
 * the strip and paints at once, or just sets dirty_ while a handle is held. Press then starts a
 * timer that paints when dirty_ is set, and Release stops it and paints what is left. Paint
 * compares the animation with the state PaintAll last recorded, to choose between the whole strip
 * and one or two pictures.
 */
#include "FrameStrip.h"

#include <algorithm>
#include <functional>

#include "SceneWindow.h"

TFrameStrip::TFrameStrip(TSceneWindow& form) : form_(form) {}

// The form owns the image, which may outlive the strip, so the handlers bound to this object are
// taken off it. The timer's callback uses this object too and goes first.
TFrameStrip::~TFrameStrip() {
  timer_.reset();
  if (image_ != nullptr) {
    image_->OnMouseDown = nullptr;
    image_->OnMouseWheel = nullptr;
  }
}

std::size_t TFrameStrip::Visible() const {
  const int width = form_.Image1->Width();
  // One gap comes first, then 56 pixels for each picture with its gap: a width of 620 gives 616 /
  // 56 = 11. The minimum of 1 keeps a picture in sight on a narrow surface.
  return static_cast<std::size_t>(std::max(1, (width - kPictureGap) / (kPictureSide + kPictureGap)));
}

int TFrameStrip::FrameAt(int x, int y) const {
  if (!shown_ || y < kPictureTop || y >= kPictureTop + kPictureSide || x < kPictureGap) return -1;
  const int slot = (x - kPictureGap) / (kPictureSide + kPictureGap);
  // The gap after a picture belongs to no frame: x = 57 leaves a remainder of 53, past the 52 of
  // the picture, while x = 60 is the first pixel of slot 1.
  if ((x - kPictureGap) % (kPictureSide + kPictureGap) >= kPictureSide) return -1;
  const std::size_t frame = first_ + static_cast<std::size_t>(slot);
  if (static_cast<std::size_t>(slot) >= Visible() || frame >= form_.Animation.Count()) return -1;
  return static_cast<int>(frame);
}

void TFrameStrip::Show(bool on) {
  shown_ = on;
  // Makes the next Paint draw the whole strip, whatever the recorded state says.
  painted_ = false;
  const int width = form_.Image1->Width(), height = form_.Image1->Height();
  if (!on) {
    timer_.reset();
    // The image is kept for the next time; the window merely shrinks until it lies outside.
    form_.SetClientSize(width, height);
    return;
  }
  if (image_ == nullptr) {
    image_ = new TImage(&form_);
    image_->SetBounds(form_.Image1->Left(), form_.Image1->Top() + height, width, kStripHeight);
    image_->OnMouseDown = std::bind_front(&TFrameStrip::MouseDown, this);
    image_->OnMouseWheel = std::bind_front(&TFrameStrip::Wheel, this);
  }
  form_.SetClientSize(width, height + kStripHeight);
}

void TFrameStrip::Follow() {
  if (form_.Animation.Count() < 2) {
    if (shown_) Show(false);
    return;
  }
  if (!shown_) Show(true);
  if (form_.Held()) {
    // The timer paints it: a move does not.
    dirty_ = true;
    return;
  }
  Paint();
}

void TFrameStrip::Press() {
  // Called after the window has handled the press, so Held() tells whether that press took a
  // handle.
  if (!shown_ || !form_.Held() || timer_) return;
  timer_ = Application->WidgetSet().StartTimer(kStripRefresh, true, [this] {
    if (dirty_) Paint();
  });
}

void TFrameStrip::Release() {
  timer_.reset();
  // The last move may have come after the timer's last tick.
  if (shown_ && dirty_) Paint();
}

void TFrameStrip::Paint() {
  const TAnimation& animation = form_.Animation;
  const std::size_t visible = Visible();
  const std::size_t count = animation.Count(), current = animation.Current();
  // The current frame's picture is kept in sight whenever another frame becomes current.
  if (current != followed_current_) {
    // The starting value is no real frame number, so the first paint counts as a change. Scrolling
    // by the wheel changes no current frame, and so may leave the current picture out of sight.
    followed_current_ = current;
    if (current < first_) first_ = current;
    // With 11 in sight and frame 14 current, the first becomes 4, and the last slot shows frame
    // 14.
    if (current >= first_ + visible) first_ = current + 1 - visible;
  }
  // Pulls the row back when frames were removed, so that no slot stays empty while earlier frames
  // could fill it.
  first_ = std::min(first_, count > visible ? count - visible : 0);
  dirty_ = false;
  if (!painted_ || generation_ != animation.Generation() || count_ != count ||
      rate_ != animation.FrameRate() || painted_first_ != first_) {
    PaintAll();
    return;
  }
  if (current_ != current) {
    // Another frame current, as in playback: the mark moves, the pictures stay.
    const std::size_t was = current_;
    current_ = current;
    PaintReadout();
    // No longer current, so it is repainted without the mark; if it is out of sight, nothing is
    // painted.
    PaintPicture(was);
  }
  // Comes after the old picture, since clearing 3 pixels round a neighbour across a gap of 4 would
  // cut into the new mark.
  PaintPicture(current);
}

void TFrameStrip::PaintReadout() {
  const TAnimation& animation = form_.Animation;
  TCanvas& canvas = image_->Canvas();
  const int width = image_->Width();
  // Stops where the cleared border of the pictures begins, and leaves the line along the top edge
  // alone.
  canvas.FillRect(Rect(0, 1, width, kPictureTop - 3));
  canvas.Pen = TPen{clBlack, 1};
  canvas.TextOut(kPictureGap, kStripTextTop,
                 std::to_string(animation.Current() + 1) + " / " +
                     std::to_string(animation.Count()));
  const std::string rate = std::to_string(animation.FrameRate()) + " fps";
  canvas.TextOut(width - kPictureGap - 48, kStripTextTop, rate);
}

void TFrameStrip::PaintAll() {
  const TAnimation& animation = form_.Animation;
  TCanvas& canvas = image_->Canvas();
  const int width = image_->Width();
  canvas.FillRect(Rect(0, 0, width, kStripHeight));
  canvas.Pen = TPen{kPictureEdgeColor, 1};
  canvas.MoveTo(0, 0);
  canvas.LineTo(width - 1, 0);
  PaintReadout();
  const std::size_t last = std::min(animation.Count(), first_ + Visible());
  for (std::size_t i = first_; i < last; ++i) PaintPicture(i);
  painted_ = true;
  // From here on, the values Paint compares with to tell whether the whole strip is out of date.
  generation_ = animation.Generation();
  current_ = animation.Current();
  count_ = animation.Count();
  rate_ = animation.FrameRate();
  painted_first_ = first_;
}

void TFrameStrip::PaintPicture(std::size_t frame) {
  const TAnimation& animation = form_.Animation;
  if (frame < first_ || frame >= first_ + Visible() || frame >= animation.Count()) return;
  TCanvas& canvas = image_->Canvas();
  // With first_ at 4, frame 6 lies at 4 + 2 * 56 = 116.
  const int left = kPictureGap + static_cast<int>(frame - first_) * (kPictureSide + kPictureGap);
  const int top = kPictureTop;
  // The mark's two pixels round the picture, then the picture itself on white.
  canvas.FillRect(Rect(left - 3, top - 3, left + kPictureSide + 3, top + kPictureSide + 3));
  const bool current = frame == animation.Current();
  canvas.Pen = current ? TPen{kCurrentMarkColor, 2} : TPen{kPictureEdgeColor, 1};
  const int d = current ? 2 : 1;
  canvas.MoveTo(left - d, top - d);
  canvas.LineTo(left + kPictureSide + d - 1, top - d);
  canvas.LineTo(left + kPictureSide + d - 1, top + kPictureSide + d - 1);
  canvas.LineTo(left - d, top + kPictureSide + d - 1);
  canvas.LineTo(left - d, top - d);
  const float zoom = static_cast<float>(kPictureSide) / static_cast<float>(form_.Image1->Width());
  // The place is divided by the zoom because Draw scales it down again: on a surface 520 wide the
  // zoom is 0.1, so a left of 60 becomes an offset of 600.
  const TRealPoint offset{left / static_cast<double>(zoom), top / static_cast<double>(zoom)};
  // A figure off the surface would reach into its neighbours' pictures, or over the mark.
  canvas.ClipTo(Rect(left, top, left + kPictureSide, top + kPictureSide));
  for (const TSceneFigure& f : animation.Frame(frame)) {
    // Drawn about the surface's origin: moved first by the picture's place at full size.
    scratch_ = f;
    scratch_.MoveBy(offset);
    scratch_.Draw(canvas, zoom);
  }
  canvas.Unclip();
  if (current) ++pictures_painted_;
}

void TFrameStrip::MouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
  const int frame = FrameAt(x, y);
  if (frame >= 0 && OnPick) OnPick(static_cast<std::size_t>(frame));
}

void TFrameStrip::Wheel(TObject*, TShiftState, int delta, int x, int y) {
  // A notch is 120 units, and smaller turns add up: two of 80 give nothing, then one notch with 40
  // left over. Turns the other way work alike, as the division rounds towards zero. Notches turned
  // while a handle is held are used up here, so they do not act later.
  wheel_parts_ += delta;
  const int notches = wheel_parts_ / 120;
  wheel_parts_ -= notches * 120;
  // While a handle is held the wheel does nothing, here as over the surface.
  if (notches == 0 || !shown_ || form_.Held()) return;
  // The right half of the text line, where the rate stands; elsewhere the wheel scrolls the
  // pictures.
  if (y < kPictureTop - 2 && x >= image_->Width() / 2) {
    if (OnRateWheel) OnRateWheel(notches);
    return;
  }
  // Away from the user shows earlier frames, as a list scrolls up.
  const std::size_t count = form_.Animation.Count(), visible = Visible();
  const std::size_t most = count > visible ? count - visible : 0;
  // Signed, so that going below frame 0 is clamped to 0 instead of wrapping round to a huge
  // number.
  const long long first = static_cast<long long>(first_) - notches;
  first_ = static_cast<std::size_t>(std::clamp<long long>(first, 0, static_cast<long long>(most)));
  Paint();
}
