#include "Pins.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <utility>

#include "History.h"
#include "Numeric.h"
#include "Unit1.h"

namespace {

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool SameBits(TRealPoint a, TRealPoint b) { return SameBits(a.X, b.X) && SameBits(a.Y, b.Y); }

TRealPoint EndOf(const TFigure& f, std::uint8_t i) {
  return f.Points[FigureTypes[f.TypeIndex].Segments[i].EndVertex];
}

auto FirstPinFrom(std::vector<TPin>& pins, std::uint8_t i) {
  return std::lower_bound(pins.begin(), pins.end(), i,
                          [](const TPin& p, std::uint8_t s) { return p.Segment < s; });
}

}  // namespace

bool IsPinKey(int key, TShiftState shift) { return key == 'P' && shift == 0; }

const TPin* PinOn(const TSceneFigure& f, std::uint8_t i) {
  for (const TPin& p : f.Pins) {
    if (p.Segment == i) return &p;
  }
  return nullptr;
}

void TogglePin(TSceneFigure& f, std::uint8_t i) {
  const auto at = FirstPinFrom(f.Pins, i);
  if (at != f.Pins.end() && at->Segment == i) {
    f.Pins.erase(at);
    // A limb that gave way to this one (an elbow, when this was its hand) goes back on its own
    // pin now, not at the next move; the others are placed again too, in the order a move places
    // them, but for those whose end is on the pin to the bit, which stay as they are.
    for (const TPin& p : f.Pins) {
      if (!SameBits(EndOf(f, p.Segment), p.At)) PlaceLimb(f, LimbOf(f, p.Segment), p.At);
    }
  } else {
    f.Pins.insert(at, TPin{i, EndOf(f, i)});
  }
}

void MoveFigure(TSceneFigure& f, TRealPoint D) {
  f.MoveBy(D);
  for (TPin& p : f.Pins) {
    p.At.X = static_cast<double>(Ext{p.At.X} + D.X);
    p.At.Y = static_cast<double>(Ext{p.At.Y} + D.Y);
  }
}

void ScaleFigure(TSceneFigure& f, float scale) {
  // Each pin's offset from its end before the ends move: a type has at most 255 segments.
  std::array<std::pair<Ext, Ext>, 255> offsets;
  for (std::size_t k = 0; k < f.Pins.size(); ++k) {
    const TRealPoint E = EndOf(f, f.Pins[k].Segment);
    offsets[k] = {Ext{f.Pins[k].At.X} - E.X, Ext{f.Pins[k].At.Y} - E.Y};
  }
  const Ext ratio = Ext{scale} / f.Scale;
  f.SetScale(scale);
  for (std::size_t k = 0; k < f.Pins.size(); ++k) {
    const TRealPoint E = EndOf(f, f.Pins[k].Segment);
    f.Pins[k].At = {static_cast<double>(E.X + offsets[k].first * ratio),
                    static_cast<double>(E.Y + offsets[k].second * ratio)};
  }
}

void DrawPins(const TSceneFigure& f, TCanvas& canvas) {
  if (f.Pins.empty()) return;
  canvas.Pen.Color = PinColor;
  canvas.Pen.Width = kPinRingWidth;
  for (const TPin& p : f.Pins) {
    // About the pixel the handle's dot is centred on, as DrawHandles rounds it.
    const TRealPoint E = EndOf(f, p.Segment);
    const auto x = static_cast<std::int32_t>(std::lrint(E.X));
    const auto y = static_cast<std::int32_t>(std::lrint(E.Y));
    // The dot's radius, a half pixel up for an odd diameter, then the gap and half the pen.
    const std::int32_t radius =
        (f.JointDotWidth(p.Segment) + 1) / 2 + kPinRingGap + kPinRingWidth / 2;
    // From the ring's own first point, so that the line AngleArc leads in with is none.
    canvas.MoveTo(x + radius, y);
    AngleArc(canvas.Handle(), x, y, static_cast<std::uint32_t>(radius), 0, 360);
  }
}

TPins::TPins(TForm1& form, TWindowHistory& history) : form_(form), history_(history) {}

bool TPins::KeyDown(int key, TShiftState shift) {
  if (!IsPinKey(key, shift)) return false;
  const std::optional<TPoint> at = form_.Image1->PointerPosition();
  // The key toggles: held past the keyboard's repeat delay it must not toggle back.
  if (form_.KeyRepeated() || form_.Grip != GripNone || !at) return true;
  const int f = FigureWithHandleAt(form_.Figures, *at);
  if (f < 0) return true;
  TSceneFigure& figure = form_.Figures[static_cast<std::size_t>(f)];
  const std::int16_t handle = figure.HandleAt(*at);
  if (handle < 0 || !TReach::Applies(figure, static_cast<std::uint8_t>(handle))) return true;
  history_.RecordChange([&] { TogglePin(figure, static_cast<std::uint8_t>(handle)); });
  form_.Redraw();
  return true;
}

void TPins::Press() {
  count_ = 0;
  if (form_.Grip == GripNone) return;
  const TSceneFigure& f = form_.Figures[static_cast<std::size_t>(form_.GripFigure)];
  for (std::size_t k = 0; k < f.Pins.size(); ++k) {
    pinned_[k].limb = LimbOf(f, f.Pins[k].Segment);
    Note(pinned_[k], f);
  }
  count_ = f.Pins.size();
}

void TPins::Note(TPinned& pinned, const TFigure& f) const {
  pinned.start = f.Points[FigureTypes[f.TypeIndex].Segments[pinned.limb.Upper].StartVertex];
  pinned.upperAngle = f.Angles[pinned.limb.Upper];
  pinned.heldAngle = f.Angles[pinned.limb.Held];
}

void TPins::Move(bool reached) {
  if (count_ == 0 || form_.Grip == GripNone) return;
  TSceneFigure& f = form_.Figures[static_cast<std::size_t>(form_.GripFigure)];
  // Nothing changes the pins while a handle is held; should anything, they are left as they are.
  if (f.Pins.size() != count_) return;
  const TFigureType& type = FigureTypes[f.TypeIndex];
  // What the move turned itself: the held segment, and with a reach the one it hangs from.
  const int held = HeldSegment(form_);
  const int upper = reached && held >= 0 ? type.Segments[held].StartVertex - 1 : -1;
  const auto dragged = [&](const TLimb& limb) {
    for (const int s : {held, upper}) {
      if (s >= 0 && (s == limb.Upper || s == limb.Held)) return true;
    }
    return false;
  };
  for (std::size_t k = 0; k < count_; ++k) {
    TPinned& p = pinned_[k];
    if (dragged(p.limb)) continue;
    // The limb's pose follows from its start and its two angles (its bends and lengths stay).
    const TRealPoint S = f.Points[type.Segments[p.limb.Upper].StartVertex];
    if (SameBits(S, p.start) && SameBits(f.Angles[p.limb.Upper], p.upperAngle) &&
        SameBits(f.Angles[p.limb.Held], p.heldAngle)) {
      continue;
    }
    PlaceLimb(f, p.limb, f.Pins[k].At);
  }
  // The pins of the dragged limbs, where their ends are once the move is done. Every limb lies
  // now where the next move is to find it: one placed after another that turned it (two pinned
  // links in a row) left that one where it is, and placing it again on the next move would only
  // set them fighting.
  for (std::size_t k = 0; k < count_; ++k) {
    if (dragged(pinned_[k].limb)) f.Pins[k].At = EndOf(f, f.Pins[k].Segment);
    Note(pinned_[k], f);
  }
}
