#include "History.h"

#include <cstring>

#include "Keyboard.h"
#include "Unit1.h"

namespace {

// ---- A figure as the history keeps it ----
// Its shape (ShapeOf), then its values in one block: its points' X and Y, its angles, its bends,
// and its pins' segments, X and Y.
// Whatever a scene figure gains besides its pose is kept here, in these four functions.

TFigureShape ShapeOf(const TSceneFigure& f) {
  return {f.TypeIndex,
          static_cast<std::uint8_t>(f.Pins.size()),
          f.Scale,
          f.Color,
          static_cast<std::uint32_t>(f.Points.size()),
          static_cast<std::uint32_t>(f.Angles.size()),
          static_cast<std::uint32_t>(f.Bends.size())};
}

// Bytewise, not ==: a pose that differs only in the sign of a zero is a different pose, and a NaN,
// were there one, still equals its own copy.
bool SameBytes(const void* a, const void* b, std::size_t bytes) {
  return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

bool SameShapes(const TFigureShape& a, const TFigureShape& b) {
  return a.type == b.type && a.pins == b.pins && SameBytes(&a.scale, &b.scale, sizeof a.scale) &&
         a.color == b.color && a.points == b.points && a.angles == b.angles && a.bends == b.bends;
}

bool HasCounts(const TSceneFigure& f, const TFigureShape& shape) {
  return f.Points.size() == shape.points && f.Angles.size() == shape.angles &&
         f.Bends.size() == shape.bends && f.Pins.size() == shape.pins;
}

void AppendValues(const TSceneFigure& f, std::vector<double>& out) {
  for (const TRealPoint& p : f.Points) {
    out.push_back(p.X);
    out.push_back(p.Y);
  }
  out.insert(out.end(), f.Angles.begin(), f.Angles.end());
  out.insert(out.end(), f.Bends.begin(), f.Bends.end());
  for (const TPin& p : f.Pins) {
    out.push_back(p.Segment);
    out.push_back(p.At.X);
    out.push_back(p.At.Y);
  }
}

bool SameValues(const double* v, const TSceneFigure& f) {
  static_assert(sizeof(TRealPoint) == 2 * sizeof(double), "points are packed X, Y pairs");
  const std::size_t points = f.Points.size() * 2;
  if (!(SameBytes(v, f.Points.data(), points * sizeof(double)) &&
        SameBytes(v + points, f.Angles.data(), f.Angles.size() * sizeof(double)) &&
        SameBytes(v + points + f.Angles.size(), f.Bends.data(), f.Bends.size() * sizeof(double)))) {
    return false;
  }
  const double* pin = v + points + f.Angles.size() + f.Bends.size();
  for (const TPin& p : f.Pins) {
    const double at[3] = {static_cast<double>(p.Segment), p.At.X, p.At.Y};
    if (!SameBytes(pin, at, sizeof at)) return false;
    pin += 3;
  }
  return true;
}

// Makes `f` the figure of that shape and those values. A figure that has the shape's counts
// already takes them without allocating.
void ReadInto(const TFigureShape& shape, const double* v, TSceneFigure& f) {
  f.TypeIndex = shape.type;
  f.Scale = shape.scale;
  f.Color = shape.color;
  f.Points.resize(shape.points);
  f.Angles.resize(shape.angles);
  f.Bends.resize(shape.bends);
  f.Pins.resize(shape.pins);
  for (TRealPoint& p : f.Points) {
    p.X = *v++;
    p.Y = *v++;
  }
  for (double& a : f.Angles) a = *v++;
  for (double& b : f.Bends) b = *v++;
  for (TPin& p : f.Pins) {
    p.Segment = static_cast<std::uint8_t>(*v++);
    p.At.X = *v++;
    p.At.Y = *v++;
  }
}

// A string's own buffer, when it has outgrown the room inside the string.
std::size_t HeapBytes(const std::string& s) {
  static const std::size_t inside = std::string().capacity();
  return s.capacity() > inside ? s.capacity() + 1 : 0;
}

}  // namespace

// ---- The copy of a scene ----

void TSceneCopy::Reserve(std::size_t figures, std::size_t segments) {
  spans_.reserve(figures);
  values_.reserve(figures * ((segments + 1) * 2 + segments * 2 + segments * 3));
}

void TSceneCopy::ReserveFor(const TScene& scene) {
  std::size_t values = 0;
  for (const TSceneFigure& f : scene) values += ShapeOf(f).Count();
  spans_.reserve(scene.size());
  values_.reserve(values);
}

void TSceneCopy::Take(const TScene& scene) {
  spans_.clear();
  values_.clear();
  for (const TSceneFigure& f : scene) {
    spans_.push_back({ShapeOf(f), values_.size()});
    AppendValues(f, values_);
  }
}

bool TSceneCopy::SameShape(const TScene& scene) const {
  if (scene.size() != spans_.size()) return false;
  for (std::size_t f = 0; f < scene.size(); ++f) {
    if (!HasCounts(scene[f], spans_[f].shape)) return false;
  }
  return true;
}

bool TSceneCopy::Matches(std::size_t c, const TScene& scene, std::size_t f) const {
  return SameShapes(spans_[c].shape, ShapeOf(scene[f])) &&
         SameValues(values_.data() + spans_[c].first, scene[f]);
}

void TSceneCopy::PutBack(TScene& scene) const {
  if (!SameShape(scene)) return;
  for (std::size_t f = 0; f < scene.size(); ++f) {
    ReadInto(spans_[f].shape, values_.data() + spans_[f].first, scene[f]);
  }
}

// ---- The steps ----

bool TSceneHistory::Record(const TSceneCopy& before, const TScene& after,
                           std::string_view titleBefore, std::string_view titleAfter) {
  // The figures alike at both ends stay out of the step: a drag keeps one figure, a figure added
  // last none but itself.
  const std::size_t nb = before.spans_.size(), na = after.size();
  std::size_t head = 0;
  while (head < nb && head < na && before.Matches(head, after, head)) ++head;
  std::size_t tail = 0;
  while (head + tail < nb && head + tail < na &&
         before.Matches(nb - 1 - tail, after, na - 1 - tail)) {
    ++tail;
  }
  const std::size_t removed = nb - head - tail, added = na - head - tail;
  if ((removed == 0 && added == 0) || capacity_ == 0) return false;
  std::size_t values = 0;
  for (std::size_t c = head; c < head + removed; ++c) values += before.spans_[c].shape.Count();
  for (std::size_t f = head; f < head + added; ++f) values += ShapeOf(after[f]).Count();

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
  const std::size_t held = SlotBytes(step);
  step.at = static_cast<std::uint32_t>(head);
  step.serial = ++serials_;
  step.removed = static_cast<std::uint32_t>(removed);
  step.shapes.clear();
  step.values.clear();
  // At its final size at once: one allocation for each array of a new slot, none for a reused one
  // that held a step as large.
  step.shapes.reserve(removed + added);
  step.values.reserve(values);
  for (std::size_t c = head; c < head + removed; ++c) {
    const TSceneCopy::TSpan& s = before.spans_[c];
    step.shapes.push_back(s.shape);
    const double* v = before.values_.data() + s.first;
    step.values.insert(step.values.end(), v, v + s.shape.Count());
  }
  for (std::size_t f = head; f < head + added; ++f) {
    step.shapes.push_back(ShapeOf(after[f]));
    AppendValues(after[f], step.values);
  }
  // Into the slot's own strings: a reused slot allocates only for a longer title than it held.
  step.title_before.assign(titleBefore);
  step.title_after.assign(titleAfter);
  slot_bytes_ = slot_bytes_ - held + SlotBytes(step);
  ++count_;
  ++done_;
  KeepWithinBytes();
  return true;
}

std::size_t TSceneHistory::SlotBytes(const TStep& step) {
  return step.shapes.capacity() * sizeof(TFigureShape) + step.values.capacity() * sizeof(double) +
         HeapBytes(step.title_before) + HeapBytes(step.title_after);
}

void TSceneHistory::Release(TStep& step) {
  slot_bytes_ -= SlotBytes(step);
  std::vector<TFigureShape>().swap(step.shapes);
  std::vector<double>().swap(step.values);
  std::string().swap(step.title_before);
  std::string().swap(step.title_after);
}

void TSceneHistory::KeepWithinBytes() {
  if (slot_bytes_ <= bytes_limit_) return;
  for (std::size_t j = 0; j < steps_.size(); ++j) {
    if ((j + capacity_ - first_) % capacity_ >= count_) Release(steps_[j]);
  }
  while (slot_bytes_ > bytes_limit_ && count_ > 1) {
    Release(Slot(0));
    first_ = (first_ + 1) % capacity_;
    --count_;
    --done_;
  }
}

void TSceneHistory::PutBack(const TStep& step, bool after, TScene& scene) {
  const std::size_t removed = step.removed, added = step.shapes.size() - removed;
  const std::size_t from = after ? removed : 0;          // the first shape to put back
  const std::size_t count = after ? added : removed;     // how many figures it puts back
  const std::size_t replaced = after ? removed : added;  // how many figures they replace
  // A step is put back only on the scene it left (or found): anything else is not that scene.
  if (step.at + replaced > scene.size()) return;
  const double* v = step.values.data();
  for (std::size_t k = 0; k < from; ++k) v += step.shapes[k].Count();
  const auto at = scene.begin() + static_cast<std::ptrdiff_t>(step.at);
  if (count > replaced) {
    scene.insert(at + static_cast<std::ptrdiff_t>(replaced), count - replaced, TSceneFigure());
  } else if (count < replaced) {
    scene.erase(at + static_cast<std::ptrdiff_t>(count),
                at + static_cast<std::ptrdiff_t>(replaced));
  }
  for (std::size_t k = 0; k < count; ++k) {
    const TFigureShape& shape = step.shapes[from + k];
    ReadInto(shape, v, scene[step.at + k]);
    v += shape.Count();
  }
}

void TSceneHistory::DiscardLast() {
  if (count_ == 0 || done_ != count_) return;
  --count_;
  --done_;
}

void TSceneHistory::Clear() { first_ = count_ = done_ = 0; }

bool TSceneHistory::Undo(TScene& scene, std::string_view& title) {
  if (done_ == 0) return false;
  --done_;
  const TStep& step = Slot(done_);
  PutBack(step, false, scene);
  title = step.title_before;
  moved_ = step.serial;
  return true;
}

bool TSceneHistory::Redo(TScene& scene, std::string_view& title) {
  if (done_ == count_) return false;
  const TStep& step = Slot(done_);
  PutBack(step, true, scene);
  title = step.title_after;
  moved_ = step.serial;
  ++done_;
  return true;
}

bool TSceneHistory::Holds(std::uint64_t serial) const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (steps_[(first_ + i) % capacity_].serial == serial) return true;
  }
  return false;
}

std::size_t TSceneHistory::MemoryBytes() const {
  return steps_.capacity() * sizeof(TStep) + slot_bytes_;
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

TScene& TWindowHistory::Figures() { return form_.Figures; }

std::string_view TWindowHistory::Title() const { return form_.Caption(); }

bool TWindowHistory::Held() const { return form_.Grip != GripNone; }

void TWindowHistory::FollowGrip() {
  run_ = kNoRun;
  if (Held() == dragging_) return;
  dragging_ = Held();
  // A press does not change the scene, so the copy taken after it is the scene of the press.
  if (dragging_) {
    press_.Take(Figures());
    press_title_.assign(Title());
  } else {
    history_.Record(press_, Figures(), press_title_, Title());
  }
}

bool TWindowHistory::KeyDown(int key, TShiftState shift) {
  run_ = kNoRun;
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
