// In-betweens: the poses between two frames, made from the figures' own geometry, so that every
// segment keeps its exact length and arc, a limb moves with the segment it hangs from like a
// joint, and a limb pinned in both frames stays on its pin.
//
// A fraction t of the way from figure a (the current frame's) to b (the next frame's, the same
// figure by identity and of the same type):
// - the root goes along the straight line from a's to b's; the scale is geometric, a's times
//   (b's / a's)^t, rounded to single precision as a scale is kept;
// - each segment's direction relative to the end of the segment it hangs from (a root segment:
//   its own direction) turns the shorter way round from a's to b's; a turn of half a turn goes the
//   way the segment it hangs from went, or clockwise when that does not decide it;
// - each bend goes linearly from a's to b's;
// - the points are computed from the root down with SegmentEnd and each segment's own length;
// - a limb pinned in both frames has its pin on the straight line between the two, and its two
//   segments placed on it by the limb solution (Limb.h), bending to the side it bends in a; a pin
//   in only one of the two frames is not held in between, and the figure there has none.
// At t = 0 the figure is a, to the bit.
#pragma once

#include <functional>

#include "Scene.h"

/// How the frames put between two are spaced in time.
enum class TTiming {
  kEven,  ///< at equal steps
  kEase,  ///< slow near both keys: the smooth step 3t^2 - 2t^3 of the even steps
};

/// The fraction of the way for in-between k (1 to n) of n put between two frames.
double InbetweenFraction(int k, int n, TTiming timing);

/// Figure a a fraction t (0 to 1) of the way to b, as the header says. Precondition: a and b are
/// bound figures of the same type.
TSceneFigure InbetweenFigure(const TSceneFigure& a, const TSceneFigure& b, double t);

/// The scene a fraction t of the way from scene a to the next frame: each figure of a that
/// `partner` finds in the next frame (of the same type) made with InbetweenFigure, every other as it
/// is in a, in a's order; figures only in the next frame are absent.
TScene InbetweenScene(const TScene& a, double t,
                      const std::function<const TSceneFigure*(const TSceneFigure&)>& partner);
