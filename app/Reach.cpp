#include "Reach.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Keyboard.h"
#include "Numeric.h"
#include "Unit1.h"

namespace {

bool KeyHeld(int virtualKey) { return (GetKeyState(virtualKey) & 0x80) != 0; }

// The arc length a drag gives segment k: two singles multiply exactly into a double.
Ext ArcLength(const TFigure& f, std::uint8_t k) {
  return static_cast<double>(FigureTypes[f.TypeIndex].Segments[k].Length) * f.Scale;
}

// The length of segment k's chord as TurnSubtree places its end: the arc length for a straight
// segment, else 2 |R| |sin(bend / 2)| with the radius R = L / bend rounded to double as
// SegmentEnd rounds it. Measuring the stored vertices instead would miss the pointer by up to a
// few millionths of a pixel where the start-up pass placed them, since that pass rounds the arc
// length to single precision and a turn does not.
Ext ChordLength(const TFigure& f, std::uint8_t k) {
  const Ext L = ArcLength(f, k);
  const double bend = f.Bends[k];
  if (bend == 0) return L;
  const Ext R = static_cast<double>(L / bend);
  return 2 * std::fabs(R) * std::fabs(std::sin(Ext{bend} / 2));
}

// The direction of segment k's chord: a rigid arc leaves in its angle and turns by its bend, so
// its chord lies halfway, whatever its length.
Ext ChordDirection(const TFigure& f, std::uint8_t k) { return Ext{f.Angles[k]} + f.Bends[k] / 2; }

// Into (-pi, pi] by whole turns, as a plain turn keeps the held segment's readout within a turn.
double WithinATurn(double angle) {
  Ext a = angle;
  if (a > Pi || a <= -Pi) a -= 2 * Pi * std::ceil((a - Pi) / (2 * Pi));
  return static_cast<double>(a);
}

// The segment held by the grip, or -1 when the grip holds a root or nothing. The grip keeps
// segment indices in a signed byte, so indices from 128 on are held as negative codes.
int HeldSegment(const TForm1& form) {
  if (form.Grip == GripNone || form.Grip == GripRoot) return -1;
  return static_cast<std::uint8_t>(form.Grip);
}

}  // namespace

bool TReach::Applies(const TFigure& f, std::uint8_t i) {
  const TFigureType& type = FigureTypes[f.TypeIndex];
  const std::uint8_t start = type.Segments[i].StartVertex;
  // Segment k ends at vertex k + 1, so the segment ending where i starts is start - 1.
  return start > 0 && type.Segments[start - 1].Kind != skDisc && type.Segments[i].Kind != skDisc;
}

void TReach::Begin(const TFigure& f, std::uint8_t i) {
  const TFigureType& type = FigureTypes[f.TypeIndex];
  held_ = i;
  upper_ = static_cast<std::uint8_t>(type.Segments[i].StartVertex - 1);
  std::copy(f.Points.begin(), f.Points.end(), points_.begin());
  std::copy(f.Angles.begin(), f.Angles.end(), angles_.begin());
  // A segment's start vertex has a smaller index than its end, so one pass in index order finds
  // each segment's parent marked before it.
  upper_subtree_.fill(false);
  upper_subtree_[upper_] = true;
  for (std::size_t k = upper_ + 1u; k < type.SegmentCount; ++k) {
    const std::uint8_t start = type.Segments[k].StartVertex;
    upper_subtree_[k] = start > upper_ && upper_subtree_[start - 1u];
  }

  upper_chord_ = ChordLength(f, upper_);
  held_chord_ = ChordLength(f, held_);
  upper_direction_ = ChordDirection(f, upper_);
  const TRealPoint S = f.Points[type.Segments[upper_].StartVertex];
  const TRealPoint J = f.Points[type.Segments[held_].StartVertex];
  const TRealPoint E = f.Points[type.Segments[held_].EndVertex];
  const Ext cross = (Ext{J.X} - S.X) * (Ext{E.Y} - J.Y) - (Ext{J.Y} - S.Y) * (Ext{E.X} - J.X);
  side_ = cross < 0 ? -1 : 1;
  running_ = true;
}

void TReach::Apply(TFigure& f, TRealPoint T) const {
  const TFigureType& type = FigureTypes[f.TypeIndex];
  for (std::size_t k = upper_; k < type.SegmentCount; ++k) {
    if (!upper_subtree_[k]) continue;
    f.Angles[k] = angles_[k];
    f.Points[type.Segments[k].EndVertex] = points_[type.Segments[k].EndVertex];
  }

  // Where the held end goes: T itself within reach, else the nearest point of the ring that the
  // two chords can span, on the ray from S through T.
  const TRealPoint S = points_[type.Segments[upper_].StartVertex];
  const Ext a = upper_chord_, b = held_chord_;
  const Ext dx = Ext{T.X} - S.X, dy = Ext{T.Y} - S.Y;
  const Ext d = std::hypot(dx, dy);
  const Ext theta = d == 0 ? upper_direction_ : std::atan2(dy, dx);
  const Ext D = std::clamp(d, std::fabs(a - b), a + b);
  Ext goalX = T.X, goalY = T.Y;
  if (D != d) {
    goalX = S.X + D * std::cos(theta);
    goalY = S.Y + D * std::sin(theta);
  }

  // The angle at S between p's chord and the line to the goal. The cosine is clamped because
  // rounding can carry it just past +-1 at the limits of the ring.
  Ext opening = 0;
  if (a > 0 && D > 0) {
    opening = std::acos(std::clamp((a * a + D * D - b * b) / (2 * a * D), -1.0L, 1.0L));
  }
  // Each turn is rounded to double where TurnSubtree takes it.
  f.TurnSubtree(upper_, static_cast<double>(theta - side_ * opening - upper_direction_));

  const TRealPoint J = f.Points[type.Segments[held_].StartVertex];
  const Ext towards = std::atan2(goalY - J.Y, goalX - J.X);
  f.TurnSubtree(held_, static_cast<double>(towards - ChordDirection(f, held_)));

  f.Angles[upper_] = WithinATurn(f.Angles[upper_]);
  f.Angles[held_] = WithinATurn(f.Angles[held_]);
  ShowReadout(f.Angles[held_], f.Bends[held_]);
}

void TReach::Press(TForm1& form) {
  End();
  const int i = HeldSegment(form);
  if (i < 0 || !KeyHeld(VK_CONTROL)) return;
  const TFigure& f = form.Figures[static_cast<std::size_t>(form.GripFigure)];
  if (Applies(f, static_cast<std::uint8_t>(i))) Begin(f, static_cast<std::uint8_t>(i));
}

bool TReach::Move(TForm1& form, int X, int Y) {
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
  form.Redraw();
  return true;
}
