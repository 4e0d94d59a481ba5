#include "Reach.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Keyboard.h"
#include "Numeric.h"
#include "SceneWindow.h"

int HeldSegment(const TSceneWindow& form) {
  // The grip keeps segment indices in a signed byte, so indices from 128 on are held as negative
  // codes.
  if (form.Grip == GripNone || form.Grip == GripRoot) return -1;
  return static_cast<std::uint8_t>(form.Grip);
}

void TReach::Begin(const TFigure& f, std::uint8_t i) {
  const TFigureType& type = FigureTypes[f.TypeIndex];
  limb_ = LimbOf(f, i);
  const std::uint8_t upper = limb_.Upper;
  std::copy(f.Points.begin(), f.Points.end(), points_.begin());
  std::copy(f.Angles.begin(), f.Angles.end(), angles_.begin());
  // A segment's start vertex has a smaller index than its end, so one pass in index order finds
  // each segment's parent marked before it.
  upper_subtree_.fill(false);
  upper_subtree_[upper] = true;
  for (std::size_t k = upper + 1u; k < type.SegmentCount; ++k) {
    const std::uint8_t start = type.Segments[k].StartVertex;
    upper_subtree_[k] = start > upper && upper_subtree_[start - 1u];
  }
  running_ = true;
}

void TReach::Apply(TFigure& f, TRealPoint T) const {
  const TFigureType& type = FigureTypes[f.TypeIndex];
  for (std::size_t k = limb_.Upper; k < type.SegmentCount; ++k) {
    if (!upper_subtree_[k]) continue;
    f.Angles[k] = angles_[k];
    f.Points[type.Segments[k].EndVertex] = points_[type.Segments[k].EndVertex];
  }
  PlaceLimb(f, limb_, T);
  ShowReadout(f.Angles[limb_.Held], f.Bends[limb_.Held]);
}

void TReach::Press(TSceneWindow& form) {
  End();
  const int i = HeldSegment(form);
  if (i < 0 || !KeyHeld(VK_CONTROL)) return;
  const TFigure& f = form.Figures[static_cast<std::size_t>(form.GripFigure)];
  if (Applies(f, static_cast<std::uint8_t>(i))) Begin(f, static_cast<std::uint8_t>(i));
}

bool TReach::Move(TSceneWindow& form, int X, int Y) {
  const int i = HeldSegment(form);
  TFigure* f = i < 0 ? nullptr : &form.Figures[static_cast<std::size_t>(form.GripFigure)];
  if (f == nullptr || !KeyHeld(VK_CONTROL) || BendKeyHeld() ||
      !Applies(*f, static_cast<std::uint8_t>(i))) {
    End();
    return false;
  }
  if (!running_) Begin(*f, static_cast<std::uint8_t>(i));
  // The pointer as the window's own move handler makes it from the mouse position.
  Apply(*f, RealPoint(static_cast<float>(X), static_cast<float>(Y)));
  return true;
}
