// Reach: with Ctrl held, the held end of a limb goes where the pointer is and the joint above it
// follows, placed by the limb solution (Limb.h). Every move starts again from the pose taken when
// reaching began (the base), so the joint stays on the side it was on in that pose.
#pragma once

#include <array>
#include <cstdint>

#include "FigureUnit.h"
#include "Limb.h"

class TSceneWindow;

/// The segment whose end handle `form` holds, or -1 when it holds a root or nothing.
int HeldSegment(const TSceneWindow& form);

/// The reach of one held segment i together with the segment p that ends where i starts.
///
/// A run of reach moves begins at the press when Ctrl is already held, else at the first move
/// with Ctrl held; a move without Ctrl, or with a bend key held, ends it and goes to the window's
/// own handler, and so does every move where reaching does not apply (see Applies). Everything a
/// move needs lives here from construction on, so a move allocates nothing.
///
class TReach {
 public:
  /// Whether segment i of f can reach: it hangs from the end of another segment p, and neither
  /// is a disc. Otherwise a drag with Ctrl held turns i as a plain drag does.
  static bool Applies(const TFigure& f, std::uint8_t i) { return CanReach(f, i); }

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
  void Press(TSceneWindow& form);
  /// A move with a button held: a reach move when Ctrl is held, no bend key is (BendKeyHeld) and
  /// reaching applies to what is held; returns whether it was one, and the caller redraws.
  /// Otherwise ends the run and returns false, and the move is the window's own.
  bool Move(TSceneWindow& form, int X, int Y);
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
