#include "Repaint.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Two boxes are painted as one where that paints no more than the two apart would. Boxes that
// overlap a little stay apart: the segments of a chain overlap at their joints, and joined they
// would make the bounding box again.
bool WorthJoining(const TRect& a, const TRect& b) {
  return Area(Joined(a, b)) <= Area(a) + Area(b);
}

}  // namespace

void TDamage::Add(const TRect& box) {
  if (::IsEmpty(box)) return;
  for (std::size_t i = 0; i < count_; ++i) {
    if (WorthJoining(parts_[i], box)) {
      parts_[i] = Joined(parts_[i], box);
      JoinInto(i);
      return;
    }
  }
  if (count_ < kParts) {
    parts_[count_++] = box;
    return;
  }
  std::size_t best = 0;
  std::int64_t least = -1;
  for (std::size_t i = 0; i < count_; ++i) {
    const std::int64_t growth = Area(Joined(parts_[i], box)) - Area(parts_[i]);
    if (least < 0 || growth < least) least = growth, best = i;
  }
  parts_[best] = Joined(parts_[best], box);
  JoinInto(best);
}

// After part i grew: joins into it every other part it is now worth joining, until none is.
void TDamage::JoinInto(std::size_t i) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t k = 0; k < count_; ++k) {
      if (k == i || !WorthJoining(parts_[i], parts_[k])) continue;
      parts_[i] = Joined(parts_[i], parts_[k]);
      parts_[k] = parts_[--count_];
      if (i == count_) i = k;
      joined = true;
      break;
    }
  }
}

std::int64_t TDamage::TotalArea() const {
  std::int64_t total = 0;
  for (std::size_t i = 0; i < count_; ++i) total += Area(parts_[i]);
  return total;
}

bool TDamage::Touches(const TRect& box) const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (Meet(parts_[i], box)) return true;
  }
  return false;
}

bool TDamage::Holds(const TRect& box) const {
  for (std::size_t i = 0; i < count_; ++i) {
    const TRect& p = parts_[i];
    if (box.Left >= p.Left && box.Top >= p.Top && box.Right <= p.Right && box.Bottom <= p.Bottom) {
      return true;
    }
  }
  return false;
}

TRect TDamage::Bounds() const {
  TRect all;
  for (std::size_t i = 0; i < count_; ++i) all = Joined(all, parts_[i]);
  return all;
}

TFrameRecord::TFrameRecord(const TDevice& device, std::size_t capacity)
    : device_(device), capacity_(capacity) {
  frame_.reserve(capacity);
  shown_.reserve(capacity);
}

void TFrameRecord::SetDevice(const TDevice& device) {
  device_ = device;
  state_ = TState::kIdle;
  frame_.clear();
  shown_valid_ = false;
  damage_ = TDamage();
  DamageAll();
}

void TFrameRecord::Begin() {
  frame_.clear();
  state_ = TState::kKeeping;
}

TFrameRecord::TRoute TFrameRecord::Take(const TDrawCall& call) {
  if (state_ != TState::kKeeping) {
    state_ = TState::kPainted;
    shown_valid_ = false;
    return TRoute::kPaint;
  }
  if (const auto* fill = std::get_if<TFillCall>(&call); fill != nullptr && fill->Covers(device_)) {
    frame_.clear();
    return TRoute::kKept;
  }
  if (frame_.size() == capacity_) {
    state_ = TState::kPainted;
    shown_valid_ = false;
    return TRoute::kOutgrown;
  }
  frame_.push_back(TKept{call, DeviceBox(call, device_)});
  return TRoute::kKept;
}

TFrameRecord::TRepaint TFrameRecord::End() {
  TRepaint repaint;
  const TState state = std::exchange(state_, TState::kIdle);
  if (state == TState::kPainted) {
    frame_.clear();
    DamageAll();
  }
  if (state != TState::kKeeping) return repaint;
  const bool compare = shown_valid_ && partial_;
  TDamage changed;
  if (compare) {
    const std::size_t both = std::min(frame_.size(), shown_.size());
    for (std::size_t i = 0; i < both; ++i) {
      if (!(frame_[i].Call == shown_[i].Call)) {
        changed.Add(frame_[i].Box);
        changed.Add(shown_[i].Box);
      }
    }
    for (std::size_t i = both; i < frame_.size(); ++i) changed.Add(frame_[i].Box);
    for (std::size_t i = both; i < shown_.size(); ++i) changed.Add(shown_[i].Box);
  }
  // Beyond half the image, painting it whole costs less than painting parts and copying them in.
  const TRect image{0, 0, device_.Width, device_.Height};
  if (!compare || changed.TotalArea() * 2 > Area(image)) {
    repaint.Kind = TRepaint::TKind::kWhole;
    DamageAll();
  } else if (!changed.IsEmpty()) {
    repaint.Kind = TRepaint::TKind::kParts;
    const TDamage closed = Closed(changed);
    // In place, the calls that reach beyond the changed pixels are painted where they reach, on
    // white laid there first; aside, only the changed pixels are laid white and copied in. A pixel
    // laid, painted or copied costs about the same, so the cheaper is the one that touches fewer.
    std::int64_t extra = closed.TotalArea() - changed.TotalArea();
    for (const TKept& kept : frame_) {
      if (closed.Touches(kept.Box) && !changed.Touches(kept.Box)) extra += Area(kept.Box);
    }
    repaint.Aside = extra > changed.TotalArea();
    repaint.Parts = repaint.Aside ? changed : closed;
    // The pixels beyond the changed ones are painted as they were.
    for (std::size_t k = 0; k < changed.Count(); ++k) damage_.Add(changed[k]);
  }
  std::swap(frame_, shown_);
  frame_.clear();
  shown_valid_ = true;
  return repaint;
}

TDamage TFrameRecord::Closed(TDamage parts) const {
  // A box once held stays held, as parts only grow, so each call joins at most once.
  for (bool grew = true; grew;) {
    grew = false;
    for (const TKept& kept : frame_) {
      if (parts.Touches(kept.Box) && !parts.Holds(kept.Box)) {
        parts.Add(kept.Box);
        grew = true;
      }
    }
  }
  return parts;
}

void TFrameRecord::DamageAll() { damage_.Add(TRect{0, 0, device_.Width, device_.Height}); }

TDamage TFrameRecord::TakeDamage() {
  TDamage surface;
  const double ratio = device_.Ratio;
  for (std::size_t k = 0; k < damage_.Count(); ++k) {
    const TRect& device = damage_[k];
    // Outwards to whole surface pixels, which hold every device pixel of the box.
    surface.Add(TRect{static_cast<std::int32_t>(std::floor(device.Left / ratio)),
                      static_cast<std::int32_t>(std::floor(device.Top / ratio)),
                      static_cast<std::int32_t>(std::ceil(device.Right / ratio)),
                      static_cast<std::int32_t>(std::ceil(device.Bottom / ratio))});
  }
  damage_ = TDamage();
  return surface;
}
