#include "History.h"

#include <cstring>

#include "Keyboard.h"
#include "Unit1.h"

namespace {

// Bytewise, not ==: a pose that differs only in the sign of a zero is a different pose, and a NaN,
// were there one, still equals its own copy.
bool SameBytes(const void* a, const void* b, std::size_t bytes) {
  return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

// Appends the figure's values in the block order: points' X and Y, angles, bends.
void AppendValues(const TFigure& f, std::vector<double>& out) {
  for (const TRealPoint& p : f.Points) {
    out.push_back(p.X);
    out.push_back(p.Y);
  }
  out.insert(out.end(), f.Angles.begin(), f.Angles.end());
  out.insert(out.end(), f.Bends.begin(), f.Bends.end());
}

bool HasShape(const TFigure& f, std::uint32_t points, std::uint32_t angles, std::uint32_t bends) {
  return f.Points.size() == points && f.Angles.size() == angles && f.Bends.size() == bends;
}

// Writes values in the block order into the figure, which has the shape they were taken from.
void ReadValues(const double* v, TFigure& f) {
  for (TRealPoint& p : f.Points) {
    p.X = *v++;
    p.Y = *v++;
  }
  for (double& a : f.Angles) a = *v++;
  for (double& b : f.Bends) b = *v++;
}

bool SameValues(const double* v, const TFigure& f) {
  static_assert(sizeof(TRealPoint) == 2 * sizeof(double), "points are packed X, Y pairs");
  const std::size_t points = f.Points.size() * 2;
  return SameBytes(v, f.Points.data(), points * sizeof(double)) &&
         SameBytes(v + points, f.Angles.data(), f.Angles.size() * sizeof(double)) &&
         SameBytes(v + points + f.Angles.size(), f.Bends.data(), f.Bends.size() * sizeof(double));
}

}  // namespace

void TPoseCopy::Reserve(std::size_t figures, std::size_t segments) {
  spans_.reserve(figures);
  values_.reserve(figures * ((segments + 1) * 2 + segments * 2));
}

void TPoseCopy::Take(const std::vector<TFigure>& figures) {
  spans_.clear();
  values_.clear();
  for (const TFigure& f : figures) {
    spans_.push_back({values_.size(), static_cast<std::uint32_t>(f.Points.size()),
                      static_cast<std::uint32_t>(f.Angles.size()),
                      static_cast<std::uint32_t>(f.Bends.size())});
    AppendValues(f, values_);
  }
}

bool TPoseCopy::SameShape(const std::vector<TFigure>& figures) const {
  if (figures.size() != spans_.size()) return false;
  for (std::size_t f = 0; f < figures.size(); ++f) {
    const TSpan& s = spans_[f];
    if (!HasShape(figures[f], s.points, s.angles, s.bends)) return false;
  }
  return true;
}

bool TPoseCopy::Matches(const std::vector<TFigure>& figures, std::size_t f) const {
  return SameValues(values_.data() + spans_[f].first, figures[f]);
}

void TPoseCopy::PutBack(std::vector<TFigure>& figures) const {
  if (!SameShape(figures)) return;
  for (std::size_t f = 0; f < figures.size(); ++f) {
    ReadValues(values_.data() + spans_[f].first, figures[f]);
  }
}

bool TPoseHistory::Record(const TPoseCopy& before, const std::vector<TFigure>& after,
                          std::string_view titleBefore, std::string_view titleAfter) {
  if (!before.SameShape(after)) {
    // Figures were made or replaced, not posed; the steps so far describe figures that are gone.
    Clear();
    return false;
  }
  const std::size_t n = after.size();
  std::size_t changed = 0, values = 0;
  for (std::size_t f = 0; f < n; ++f) {
    if (before.Matches(after, f)) continue;
    ++changed;
    values += 2 * before.spans_[f].Count();
  }
  if (changed == 0 || capacity_ == 0) return false;

  count_ = done_;  // the steps that could have been redone
  if (count_ == capacity_) {
    first_ = (first_ + 1) % capacity_;
    --count_;
    --done_;
  }
  // Every slot is made once and reused from then on, so the ring's own array never moves.
  if (steps_.capacity() == 0) steps_.reserve(capacity_);
  if ((first_ + count_) % capacity_ == steps_.size()) steps_.emplace_back();
  TStep& step = Slot(count_);
  step.parts.clear();
  step.values.clear();
  // At its final size at once: one allocation for each array of a new slot, none for a reused one
  // that held a step as large.
  step.parts.reserve(changed);
  step.values.reserve(values);
  for (std::size_t f = 0; f < n; ++f) {
    if (before.Matches(after, f)) continue;
    const TPoseCopy::TSpan& s = before.spans_[f];
    step.parts.push_back({static_cast<std::uint32_t>(f), s.points, s.angles, s.bends});
    const double* v = before.values_.data() + s.first;
    step.values.insert(step.values.end(), v, v + s.Count());
    AppendValues(after[f], step.values);
  }
  // Into the slot's own strings: a reused slot allocates only for a longer title than it held.
  step.title_before.assign(titleBefore);
  step.title_after.assign(titleAfter);
  ++count_;
  ++done_;
  return true;
}

void TPoseHistory::PutBack(const TStep& step, bool after, std::vector<TFigure>& figures) {
  const double* v = step.values.data();
  for (const TPart& p : step.parts) {
    const std::size_t n = std::size_t{p.points} * 2 + p.angles + p.bends;
    // A figure made anew since the step (which a step recorded since would have noticed) is not
    // the one the values belong to.
    if (p.figure < figures.size() && HasShape(figures[p.figure], p.points, p.angles, p.bends)) {
      ReadValues(after ? v + n : v, figures[p.figure]);
    }
    v += 2 * n;
  }
}

void TPoseHistory::Clear() { first_ = count_ = done_ = 0; }

bool TPoseHistory::Undo(std::vector<TFigure>& figures, std::string_view& title) {
  if (done_ == 0) return false;
  --done_;
  const TStep& step = Slot(done_);
  PutBack(step, false, figures);
  title = step.title_before;
  return true;
}

bool TPoseHistory::Redo(std::vector<TFigure>& figures, std::string_view& title) {
  if (done_ == count_) return false;
  const TStep& step = Slot(done_);
  PutBack(step, true, figures);
  title = step.title_after;
  ++done_;
  return true;
}

std::size_t TPoseHistory::MemoryBytes() const {
  std::size_t bytes = steps_.capacity() * sizeof(TStep);
  // A string's own buffer, when it has outgrown the room inside the string.
  const std::size_t inside = std::string().capacity();
  const auto heap = [inside](const std::string& s) {
    return s.capacity() > inside ? s.capacity() + 1 : 0;
  };
  for (const TStep& s : steps_) {
    bytes += s.parts.capacity() * sizeof(TPart) + s.values.capacity() * sizeof(double) +
             heap(s.title_before) + heap(s.title_after);
  }
  return bytes;
}

THistoryKey HistoryKeyOf(int key, TShiftState shift) {
  if (key == VK_ESCAPE) return THistoryKey::kCancel;
  // With Alt it is another shortcut, or a character typed with a layout's third level.
  if ((shift & ssCtrl) == 0 || (shift & ssAlt) != 0) return THistoryKey::kNone;
  const bool withShift = (shift & ssShift) != 0;
  if (key == 'Z') return withShift ? THistoryKey::kRedo : THistoryKey::kUndo;
  if (key == 'Y' && !withShift) return THistoryKey::kRedo;
  return THistoryKey::kNone;
}

TWindowHistory::TWindowHistory(TForm1& form) : form_(form) {
  // The window has two figures, and a type's segment count is one byte.
  press_.Reserve(2, 255);
  // As much room as the caption keeps, so that taking the title at a press allocates nothing.
  press_title_.reserve(form.Caption().capacity());
}

std::vector<TFigure>& TWindowHistory::Figures() { return form_.Figures; }

std::string_view TWindowHistory::Title() const { return form_.Caption(); }

bool TWindowHistory::Held() const { return form_.Grip != GripNone; }

void TWindowHistory::FollowGrip() {
  if (Held() == dragging_) return;
  dragging_ = Held();
  // A press does not change the pose, so the copy taken after it is the pose of the press.
  if (dragging_) {
    press_.Take(Figures());
    press_title_.assign(Title());
  } else {
    history_.Record(press_, Figures(), press_title_, Title());
  }
}

bool TWindowHistory::KeyDown(int key, TShiftState shift) {
  std::string_view title;
  switch (HistoryKeyOf(key, shift)) {
    case THistoryKey::kNone:
      return false;
    case THistoryKey::kCancel:
      if (!dragging_ || !Held()) return false;
      press_.PutBack(Figures());
      title = press_title_;
      form_.Grip = GripNone;
      dragging_ = false;
      break;
    case THistoryKey::kUndo:
      // While a handle is held the pose belongs to the drag; Esc is the way back.
      if (Held() || !history_.Undo(Figures(), title)) return false;
      break;
    case THistoryKey::kRedo:
      if (Held() || !history_.Redo(Figures(), title)) return false;
      break;
  }
  form_.SetCaption(title);
  form_.Redraw();
  return true;
}
