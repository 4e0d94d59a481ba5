// Reach: with Ctrl held, the held end of a limb goes where the pointer is and the joint above it
// follows. Two chords of fixed length and the law of cosines give the pose in closed form, so it
// cannot jitter, drift or flip: every move starts again from the pose taken when reaching began
// (the base), and the joint between the two segments stays on the side it was on in that pose.
#pragma once

#include <array>
#include <cstdint>

#include "FigureUnit.h"

class TForm1;

/// A limb as reach moves it: segment Held together with segment Upper, which ends where Held
/// starts, as they lay in the pose the limb was taken from (the base).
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

/// The segment whose end handle `form` holds, or -1 when it holds a root or nothing.
int HeldSegment(const TForm1& form);

/// The limb of segment i of f, with f's pose as its base. Precondition: TReach::Applies(f, i).
TLimb LimbOf(const TFigure& f, std::uint8_t i);

/// Turns p about its start vertex, wherever that is now, and then i about the joint, each with
/// everything below it, so that i's end lands on T, or as near to T as the two chords allow on
/// the ray from p's start through T, the joint on the limb's side (at either end of the chords'
/// range exactly straight or exactly folded); then brings both angles within a turn. The two
/// directions depend on p's start and T alone, not on how the limb lay before.
void PlaceLimb(TFigure& f, const TLimb& limb, TRealPoint T);

/// The reach of one held segment i together with the segment p that ends where i starts.
///
/// A run of reach moves begins at the press when Ctrl is already held, else at the first move
/// with Ctrl held; a move without Ctrl, or with a bend key held, ends it and goes to the window's
/// own handler, and so does every move where reaching does not apply (see Applies). Everything a
/// move needs lives here from construction on, so a move allocates nothing.
///
/// Precision: the chords, the side, the goal and both turns are computed in long double from the
/// base pose and the pointer; each turn is rounded to double where TurnSubtree takes it, and p's
/// and i's angles once more where they are stored after being brought within a turn.
class TReach {
 public:
  /// Whether segment i of f can reach: it hangs from the end of another segment p, and neither
  /// is a disc. Otherwise a drag with Ctrl held turns i as a plain drag does.
  static bool Applies(const TFigure& f, std::uint8_t i);

  /// Begins a run of reach moves of segment i of f with f's pose as the base. Precondition:
  /// Applies(f, i).
  void Begin(const TFigure& f, std::uint8_t i);
  /// Ends the run; the next reach move takes a new base.
  void End() { running_ = false; }
  bool Running() const { return running_; }

  /// One reach move of the run towards the pointer T: puts p's subtree back to the base pose,
  /// turns p about its start vertex and then i about the joint so that i's end lands on T, or as
  /// near to T as the two chords allow, and writes i's readout into the caption. Precondition: a
  /// run on f is going.
  void Apply(TFigure& f, TRealPoint T) const;

  /// The window's side, called by TEditing. After the window's press handler: a joint taken with
  /// Ctrl held begins a run.
  void Press(TForm1& form);
  /// A move with a button held: a reach move when Ctrl is held, no bend key is (BendKeyHeld) and
  /// reaching applies to what is held; returns whether it was one, and the caller redraws.
  /// Otherwise ends the run and returns false, and the move is the window's own.
  bool Move(TForm1& form, int X, int Y);
  /// After the window's release handler.
  void Release() { End(); }

 private:
  // The base pose of the figure. Only p's subtree is ever put back, but the whole pose is copied:
  // a type has at most 255 segments, and the copy is made once per run.
  std::array<TRealPoint, 256> points_{};
  std::array<double, 255> angles_{};
  // Which segments hang from p (p included), by index.
  std::array<bool, 255> upper_subtree_{};
  TLimb limb_;
  bool running_ = false;
};
