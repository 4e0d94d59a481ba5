/*
 * Edits a list of frames whose current entry lives elsewhere: its figures sit in the window's
 * scene and its own slot is empty. Whatever touches the slots directly must therefore swap the
 * shown scene back first, or make another frame current. Changes of order or count correct the
 * current index and raise the generation, which GoTo leaves alone. The identity functions read
 * through Frame, so they see the shown figures too.
 */
#include "Animation.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

void TAnimation::SetFrameRate(int rate) { rate_ = std::clamp(rate, kMinFrameRate, kMaxFrameRate); }

void TAnimation::GoTo(std::size_t i) {
  if (i == current_ || i >= frames_.size()) return;
  // Parks the shown figures in their own slot and takes its empty scene; the second swap then
  // leaves the new frame's slot empty.
  shown_.swap(frames_[current_]);
  current_ = i;
  shown_.swap(frames_[current_]);
}

void TAnimation::Insert(std::size_t at, TScene&& scene) {
  at = std::min(at, frames_.size());
  frames_.insert(frames_.begin() + static_cast<std::ptrdiff_t>(at), std::move(scene));
  // With frame 2 current, an insertion at 2 pushes it to 3, so the index follows.
  if (at <= current_) ++current_;
  ++generation_;
}

TScene TAnimation::Erase(std::size_t at) {
  TScene taken;
  if (frames_.size() < 2 || at >= frames_.size()) return taken;
  // Leaving the frame first puts its figures back in its slot; otherwise the move below would take
  // an empty scene.
  if (at == current_) {
    const std::size_t next = at + 1 < frames_.size() ? at + 1 : at - 1;
    GoTo(next);
  }
  taken = std::move(frames_[at]);
  frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(at));
  // Taking current frame 1 of three goes to frame 2, which then becomes 1.
  if (at < current_) --current_;
  ++generation_;
  return taken;
}

void TAnimation::Move(std::size_t from, std::size_t to) {
  if (from >= frames_.size() || to >= frames_.size() || from == to) return;
  const auto first = frames_.begin();
  if (from < to) {
    // Moving 1 to 3 turns A B C D E into A C D B E; a current C goes from 2 to 1.
    std::rotate(first + static_cast<std::ptrdiff_t>(from),
                first + static_cast<std::ptrdiff_t>(from) + 1,
                first + static_cast<std::ptrdiff_t>(to) + 1);
  } else {
    std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                first + static_cast<std::ptrdiff_t>(from) + 1);
  }
  // The current frame's place moves with the frames around it.
  if (current_ == from) {
    current_ = to;
  } else if (from < current_ && current_ <= to) {
    --current_;
  } else if (to <= current_ && current_ < from) {
    ++current_;
  }
  ++generation_;
}

void TAnimation::Replace(std::size_t at, std::size_t count, std::vector<TScene>&& with,
                         std::size_t shown) {
  at = std::min(at, frames_.size());
  // Limits the count by subtraction, so a huge one cannot overflow at + count.
  count = std::min(count, frames_.size() - at);
  // From here until the swap below every slot is whole, so the shown frame is erased or kept like
  // the others.
  shown_.swap(frames_[current_]);
  const auto first = frames_.begin() + static_cast<std::ptrdiff_t>(at);
  frames_.erase(first, first + static_cast<std::ptrdiff_t>(count));
  frames_.insert(frames_.begin() + static_cast<std::ptrdiff_t>(at),
                 std::make_move_iterator(with.begin()), std::make_move_iterator(with.end()));
  if (frames_.empty()) frames_.resize(1);
  current_ = std::min(shown, frames_.size() - 1);
  shown_.swap(frames_[current_]);
  ++generation_;
}

void TAnimation::Assign(std::vector<TScene>&& frames, int rate, std::size_t current) {
  if (frames.empty()) frames.resize(1);
  frames_ = std::move(frames);
  current_ = std::min(current, frames_.size() - 1);
  // Without this the swap would put the old figures into the new current frame's slot.
  shown_.clear();
  shown_.swap(frames_[current_]);
  SetFrameRate(rate);
  ++generation_;
}

std::vector<TScene> TAnimation::Release() {
  shown_.swap(frames_[current_]);
  std::vector<TScene> all = std::move(frames_);
  // One blank frame stays, so that current_ still names a slot; the rate is unchanged.
  frames_.assign(1, TScene());
  current_ = 0;
  ++generation_;
  return all;
}

std::vector<std::uint32_t> TAnimation::FreshIds(std::size_t count) const {
  constexpr std::uint32_t kMostId = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t most = 0;
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    for (const TSceneFigure& f : Frame(i)) most = std::max(most, f.Id);
  }
  std::vector<std::uint32_t> fresh;
  fresh.reserve(count);
  if (count <= kMostId - most) {
    for (std::size_t k = 1; k <= count; ++k) fresh.push_back(most + static_cast<std::uint32_t>(k));
    return fresh;
  }
  // A file may hold the greatest identity there is: one more would wrap to 0, which no text
  // holds, and the work would be saved into a file that does not open. The frames hold far fewer
  // figures than there are identities, so the gaps among those used have room.
  std::vector<std::uint32_t> used;
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    for (const TSceneFigure& f : Frame(i)) used.push_back(f.Id);
  }
  std::sort(used.begin(), used.end());
  std::size_t next = 0;
  for (std::uint32_t id = 1; fresh.size() < count; ++id) {
    while (next < used.size() && used[next] < id) ++next;
    // Used identities 1, 2 and 4 leave 3 and 5 as the first two free. Repeats, as when frames
    // share a figure, are passed by the loop above.
    if (next < used.size() && used[next] == id) continue;
    fresh.push_back(id);
  }
  return fresh;
}

void NumberFigures(TScene& scene) {
  for (std::size_t k = 0; k < scene.size(); ++k) scene[k].Id = static_cast<std::uint32_t>(k + 1);
}

void TakeIdsInPlace(TScene& pasted, const TAnimation& animation) {
  const TScene& shown = animation.Frame(animation.Current());
  const std::size_t kept = std::min(shown.size(), pasted.size());
  // With two figures shown and three pasted, only the third needs a fresh identity; with fewer
  // pasted, none does.
  const std::vector<std::uint32_t> fresh = animation.FreshIds(pasted.size() - kept);
  for (std::size_t k = 0; k < pasted.size(); ++k) {
    pasted[k].Id = k < kept ? shown[k].Id : fresh[k - kept];
  }
}
