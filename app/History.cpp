#include "History.h"

#include <cstring>


namespace {

// A string's own buffer, when it has outgrown the room inside the string.
std::size_t HeapBytes(const std::string& s) {
  static const std::size_t inside = std::string().capacity();
  return s.capacity() > inside ? s.capacity() + 1 : 0;
}

}  // namespace

// ---- The steps ----

TSceneHistory::TStep& TSceneHistory::NextSlot() {
  count_ = done_;  // the steps that could have been redone
  if (count_ == capacity_) {
    first_ = (first_ + 1) % capacity_;
    --count_;
    --done_;
  }
  // Every slot is made once and reused from then on, so the ring's own array never moves.
  if (steps_.capacity() == 0) steps_.reserve(capacity_);
  if ((first_ + count_) % capacity_ == steps_.size()) steps_.emplace_back();
  return Slot(count_);
}

void TSceneHistory::Filled(TStep& step, std::size_t held) {
  step.bytes = SlotBytes(step);
  slot_bytes_ = slot_bytes_ - held + step.bytes;
  ++count_;
  ++done_;
  KeepWithinBytes();
}

bool TSceneHistory::Record(const TSceneCopy& before, const TScene& after,
                           std::string_view titleBefore, std::string_view titleAfter,
                           TTie tieBefore, TTie tieAfter, std::size_t frame) {
  // The figures alike at both ends stay out of the step: a drag keeps one figure, a figure added
  // last none but itself.
  const std::size_t nb = before.Figures(), na = after.size();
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
  for (std::size_t c = head; c < head + removed; ++c) values += before.Shape(c).Count();
  for (std::size_t f = head; f < head + added; ++f) values += ShapeOf(after[f]).Count();

  TStep& step = NextSlot();
  const std::size_t held = step.bytes;
  step.whole_frames = false;
  step.frame = step.shown_before = step.shown_after = static_cast<std::uint32_t>(frame);
  step.frames_before = 0;
  step.sizes.clear();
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
    step.shapes.push_back(before.Shape(c));
    const double* v = before.Values(c);
    step.values.insert(step.values.end(), v, v + before.Shape(c).Count());
  }
  for (std::size_t f = head; f < head + added; ++f) {
    step.shapes.push_back(ShapeOf(after[f]));
    AppendValues(after[f], step.values);
  }
  // Into the slot's own strings: a reused slot allocates only for a longer title than it held.
  step.title_before.assign(titleBefore);
  step.title_after.assign(titleAfter);
  step.tie_before = std::move(tieBefore);
  step.tie_after = std::move(tieAfter);
  Filled(step, held);
  return true;
}

namespace {

// Whether two scenes are alike to the last bit, identities as well.
bool SameScene(const TScene& a, const TScene& b) {
  if (a.size() != b.size()) return false;
  std::vector<double> va, vb;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (!(ShapeOf(a[k]) == ShapeOf(b[k]))) return false;
    va.clear();
    vb.clear();
    AppendValues(a[k], va);
    AppendValues(b[k], vb);
    if (va.size() != vb.size() ||
        (!va.empty() && std::memcmp(va.data(), vb.data(), va.size() * sizeof(double)) != 0)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool TSceneHistory::RecordFrames(std::size_t at, const std::vector<const TScene*>& before,
                                 const std::vector<TScene>& after, std::size_t shownBefore,
                                 std::size_t shownAfter, int rateBefore, int rateAfter,
                                 std::string_view title, TTie tieBefore, TTie tieAfter) {
  if (capacity_ == 0) return false;
  bool same = before.size() == after.size() && rateBefore == rateAfter && tieBefore == tieAfter;
  for (std::size_t i = 0; same && i < before.size(); ++i) same = SameScene(*before[i], after[i]);
  if (same) return false;
  TStep& step = NextSlot();
  const std::size_t held = step.bytes;
  step.whole_frames = true;
  step.serial = ++serials_;
  step.frame = static_cast<std::uint32_t>(at);
  step.at = 0;
  step.frames_before = static_cast<std::uint32_t>(before.size());
  step.shown_before = static_cast<std::uint32_t>(shownBefore);
  step.shown_after = static_cast<std::uint32_t>(shownAfter);
  step.rate_before = rateBefore;
  step.rate_after = rateAfter;
  step.sizes.clear();
  step.shapes.clear();
  step.values.clear();
  std::size_t removed = 0;
  for (const TScene* scene : before) {
    step.sizes.push_back(static_cast<std::uint32_t>(scene->size()));
    removed += scene->size();
    for (const TSceneFigure& f : *scene) {
      step.shapes.push_back(ShapeOf(f));
      AppendValues(f, step.values);
    }
  }
  for (const TScene& scene : after) {
    step.sizes.push_back(static_cast<std::uint32_t>(scene.size()));
    for (const TSceneFigure& f : scene) {
      step.shapes.push_back(ShapeOf(f));
      AppendValues(f, step.values);
    }
  }
  step.removed = static_cast<std::uint32_t>(removed);
  step.title_before.assign(title);
  step.title_after.assign(title);
  step.tie_before = std::move(tieBefore);
  step.tie_after = std::move(tieAfter);
  Filled(step, held);
  return true;
}

void TSceneHistory::PutBackFrames(const TStep& step, bool after, TAnimation& animation) {
  const std::size_t nb = step.frames_before, na = step.sizes.size() - nb;
  const std::size_t firstFrame = after ? nb : 0, frames = after ? na : nb;
  std::size_t shape = 0;
  const double* v = step.values.data();
  for (std::size_t i = 0; i < firstFrame; ++i) {
    for (std::uint32_t k = 0; k < step.sizes[i]; ++k) v += step.shapes[shape++].Count();
  }
  std::vector<TScene> with(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    with[i].resize(step.sizes[firstFrame + i]);
    for (TSceneFigure& f : with[i]) {
      ReadFigure(step.shapes[shape], v, f);
      v += step.shapes[shape++].Count();
    }
  }
  animation.Replace(step.frame, after ? nb : na, std::move(with),
                    after ? step.shown_after : step.shown_before);
  // The rate is no step of its own: one chosen since a step that kept it stays through the step's
  // undo and redo. Only a step that brought a rate of its own (an opened file's; a pasted
  // animation takes the rate there is) changes it back and forth.
  if (step.rate_before != step.rate_after) {
    animation.SetFrameRate(after ? step.rate_after : step.rate_before);
  }
}

std::size_t TSceneHistory::SlotBytes(const TStep& step) {
  // The file a step took the scene to is counted with that step: the steps after it that share
  // it add nothing. make_shared puts the tie in one block with its two counts.
  const std::size_t tie =
      step.tie_after && step.tie_after != step.tie_before
          ? sizeof(TFileTie) + 2 * sizeof(long) + HeapBytes(step.tie_after->Path) +
                HeapBytes(step.tie_after->Saved)
          : 0;
  return step.shapes.capacity() * sizeof(TFigureShape) + step.values.capacity() * sizeof(double) +
         step.sizes.capacity() * sizeof(std::uint32_t) + HeapBytes(step.title_before) +
         HeapBytes(step.title_after) + tie;
}

void TSceneHistory::Release(TStep& step) {
  slot_bytes_ -= step.bytes;
  step.bytes = 0;
  std::vector<TFigureShape>().swap(step.shapes);
  std::vector<double>().swap(step.values);
  std::vector<std::uint32_t>().swap(step.sizes);
  std::string().swap(step.title_before);
  std::string().swap(step.title_after);
  step.tie_before.reset();
  step.tie_after.reset();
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
    ReadFigure(shape, v, scene[step.at + k]);
    v += shape.Count();
  }
}

void TSceneHistory::DiscardLast() {
  if (count_ == 0 || done_ != count_) return;
  --count_;
  --done_;
}

void TSceneHistory::Clear() { first_ = count_ = done_ = 0; }

bool TSceneHistory::Undo(TScene& scene, std::string_view& title, TTie* tie) {
  if (done_ == 0) return false;
  --done_;
  const TStep& step = Slot(done_);
  PutBack(step, false, scene);
  title = step.title_before;
  if (tie != nullptr && step.tie_after) *tie = step.tie_before;
  return true;
}

bool TSceneHistory::Redo(TScene& scene, std::string_view& title, TTie* tie) {
  if (done_ == count_) return false;
  const TStep& step = Slot(done_);
  PutBack(step, true, scene);
  title = step.title_after;
  if (tie != nullptr && step.tie_after) *tie = step.tie_after;
  ++done_;
  return true;
}

bool TSceneHistory::Undo(TAnimation& animation, std::string_view& title, TTie* tie) {
  if (done_ == 0) return false;
  --done_;
  const TStep& step = Slot(done_);
  if (step.whole_frames) {
    PutBackFrames(step, false, animation);
  } else {
    animation.GoTo(step.frame);
    PutBack(step, false, animation.Frame(animation.Current()));
  }
  title = step.title_before;
  if (tie != nullptr && step.tie_after) *tie = step.tie_before;
  return true;
}

bool TSceneHistory::Redo(TAnimation& animation, std::string_view& title, TTie* tie) {
  if (done_ == count_) return false;
  const TStep& step = Slot(done_);
  if (step.whole_frames) {
    PutBackFrames(step, true, animation);
  } else {
    animation.GoTo(step.frame);
    PutBack(step, true, animation.Frame(animation.Current()));
  }
  title = step.title_after;
  if (tie != nullptr && step.tie_after) *tie = step.tie_after;
  ++done_;
  return true;
}

std::size_t TSceneHistory::MemoryBytes() const {
  return steps_.capacity() * sizeof(TStep) + slot_bytes_;
}

TWindowHistory::TWindowHistory(TSceneWindow& form) : form_(form) {
  // Two figures of the largest type, and a type's segment count is one byte.
  press_.Reserve(2, 255);
  // As much room as the caption keeps, so that taking the title at a press allocates nothing.
  press_title_.reserve(form.Caption().capacity());
}

void TWindowHistory::FollowGrip() {
  run_ = kNoRun;
  if (form_.Held() == dragging_) return;
  dragging_ = form_.Held();
  // A press does not change the scene, so the copy taken after it is the scene of the press.
  if (dragging_) {
    press_.Take(form_.Figures);
    press_title_.assign(form_.Caption());
  } else {
    history_.Record(press_, form_.Figures, press_title_, form_.Caption(), {}, {},
                    form_.Animation.Current());
  }
}

bool TWindowHistory::Undo() {
  run_ = kNoRun;
  std::string_view title;
  if (form_.Held() || !history_.Undo(form_.Animation, title, &tie_)) return false;
  Shown(title);
  return true;
}

bool TWindowHistory::Redo() {
  run_ = kNoRun;
  std::string_view title;
  if (form_.Held() || !history_.Redo(form_.Animation, title, &tie_)) return false;
  Shown(title);
  return true;
}

bool TWindowHistory::Cancel() {
  run_ = kNoRun;
  if (!dragging_ || !form_.Held()) return false;
  press_.PutBack(form_.Figures);
  form_.Grip = GripNone;
  dragging_ = false;
  Shown(press_title_);
  return true;
}

void TWindowHistory::Shown(std::string_view title) {
  form_.SetCaption(title);
  form_.Redraw();
}

void TWindowHistory::ReplaceScene(TScene&& scene, TTie tie) {
  // A swap cannot fail, so the scene is never left half replaced.
  Record(kNoRun, std::move(tie), [&] { form_.Figures.swap(scene); });
  form_.Redraw();
}

void TWindowHistory::ChangeFrames(std::size_t at, std::size_t count, std::vector<TScene>&& with,
                                  std::size_t shown, int rate, TTie tie) {
  run_ = kNoRun;
  if (form_.Held()) return;
  TAnimation& animation = form_.Animation;
  std::vector<const TScene*> before;
  for (std::size_t i = at; i < at + count && i < animation.Count(); ++i) {
    before.push_back(&animation.Frame(i));
  }
  const std::string_view title = form_.Caption();
  if (tie) {
    history_.RecordFrames(at, before, with, animation.Current(), shown, animation.FrameRate(),
                          rate, title, tie_, tie);
    tie_ = std::move(tie);
  } else {
    history_.RecordFrames(at, before, with, animation.Current(), shown, animation.FrameRate(),
                          rate, title);
  }
  animation.Replace(at, count, std::move(with), shown);
  animation.SetFrameRate(rate);
  press_.ReserveFor(form_.Figures);
  form_.Redraw();
}

void TWindowHistory::Begin(std::vector<TScene>&& frames, int rate, TTie tie) {
  form_.Animation.Assign(std::move(frames), rate, 0);
  tie_ = std::move(tie);
  Clear();
  press_.ReserveFor(form_.Figures);
  form_.Redraw();
}

void TWindowHistory::Saved(const std::string& path, std::string text,
                           const TFileIdentity& identity, bool read) {
  tie_ = TieOf(path, std::move(text), identity, read);
}

TTie TWindowHistory::TieOf(const std::string& path, std::string text,
                           const TFileIdentity& identity, bool read) {
  // Ties no step holds any more are forgotten on the way.
  std::erase_if(ties_, [](const auto& entry) { return entry.second.expired(); });
  if (TTie known = ties_[path].lock()) {
    known->Saved = std::move(text);
    known->Identity = identity;
    known->Read = read;
    return known;
  }
  TTie made = std::make_shared<TFileTie>(TFileTie{path, std::move(text), identity, read});
  ties_[path] = made;
  return made;
}
