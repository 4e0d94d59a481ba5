#include "Pins.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <utility>

#include "History.h"
#include "Numeric.h"
#include "SceneWindow.h"

namespace {

TRealPoint EndOf(const TFigure& f, std::uint8_t i) {
  return f.Points[FigureTypes[f.TypeIndex].Segments[i].EndVertex];
}

}  // namespace

TPins::TPins(TSceneWindow& form, TWindowHistory& history) : form_(form), history_(history) {}

void TPins::Toggle(TPoint at) {
  const int f = FigureWithHandleAt(form_.Figures, at);
  if (f < 0) return;
  TSceneFigure& figure = form_.Figures[static_cast<std::size_t>(f)];
  const std::int16_t handle = figure.HandleAt(at);
  if (handle < 0 || !CanReach(figure, static_cast<std::uint8_t>(handle))) return;
  history_.RecordChange([&] { TogglePin(figure, static_cast<std::uint8_t>(handle)); });
  form_.Redraw();
}

void TPins::Press() {
  count_ = 0;
  if (!form_.Held()) return;
  const TSceneFigure& f = form_.HeldFigure();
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
  if (count_ == 0 || !form_.Held()) return;
  TSceneFigure& f = form_.HeldFigure();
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
