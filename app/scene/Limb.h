// The limb solution: a segment together with the segment it hangs from, placed so that its end
// lands on a goal. Two chords of fixed length and the law of cosines give the pose in closed form,
// so it cannot jitter, drift or flip, and the joint between the two segments stays on the side it
// was on in the pose the limb was taken from. Reach (a drag with Ctrl) and pins both place limbs
// through here.
#pragma once

#include <cstdint>

#include "FigureUnit.h"

/// A limb: segment Held together with segment Upper, which ends where Held starts, as they lay
/// in the pose the limb was taken from (the base).
struct TLimb {
  std::uint8_t Upper = 0;  ///< p
  std::uint8_t Held = 0;   ///< i
  /// The lengths of p's and i's chords, a and b, in pixels.
  long double UpperChord = 0, HeldChord = 0;
  /// The direction of p's chord in the base, in radians.
  long double UpperDirection = 0;
  /// How the limb turns at the joint in the base, from p's chord to i's: +1 clockwise on the
  /// screen (or straight on), -1 counterclockwise. Every placing keeps it.
  int Side = 1;
};

/// `angle` (radians) brought into (-pi, pi] by whole turns, as a plain turn keeps the held
/// segment's readout within a turn, and rounded once to double; never the double nearest -pi.
double WithinATurn(long double angle);

/// Why segment i of `type` cannot reach, in words that finish "segment 3 cannot ...: ": "it hangs
/// from the root", "it is a disc" or "it hangs from a disc"; nullptr when it can.
const char* WhyItCannotReach(const TFigureType& type, std::uint8_t i);

/// Whether segment i of f can reach: it hangs from the end of another segment p, and neither is a
/// disc. Only such a segment's end can be reached with or pinned.
bool CanReach(const TFigure& f, std::uint8_t i);

/// How the limb of segment i of f turns at its joint now (TLimb::Side). Precondition: CanReach(f, i).
int LimbSide(const TFigure& f, std::uint8_t i);

/// The limb of segment i of f, with f's pose as its base. Precondition: CanReach(f, i).
TLimb LimbOf(const TFigure& f, std::uint8_t i);

/// Turns p about its start vertex, wherever that is now, and then i about the joint, each with
/// everything below it, so that i's end lands on T, or as near to T as the two chords allow on
/// the ray from p's start through T, the joint on the limb's side (at either end of the chords'
/// range exactly straight or exactly folded); then brings both angles within a turn. The two
/// directions depend on p's start and T alone, not on how the limb lay before.
///
/// Precision: the chords, the side, the goal and both turns are computed in long double; each turn
/// is rounded to double where TurnSubtree takes it, and p's and i's angles once more where they
/// are stored after being brought within a turn.
void PlaceLimb(TFigure& f, const TLimb& limb, TRealPoint T);
