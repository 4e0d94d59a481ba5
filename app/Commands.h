// The table of commands: every key chord the window answers and the command it gives, in one
// place. The window asks it once per key (CommandOf); --help, the man page and the metainfo are
// checked against it by a test, so that none of them can miss a key.
#pragma once

#include <cstdint>
#include <span>

#include "Forms.h"

/// What a key asks the window to do.
enum class TCommand : std::uint8_t {
  kNone,
  kUndo,
  kRedo,
  kCancel,  ///< of the drag going on
  kCopy,
  kPaste,
  kDuplicate,
  kNewManikin,
  kNewChain,
  kRemove,
  kPin,
  kMirror,
  kHandles,  ///< show or hide them
  kSave,
  kSaveAs,
  kOpen,
  kExport,
  kClose,
  kNewFrame,       ///< a copy of the current frame after it, shown
  kNextFrame,
  kPreviousFrame,
  kFirstFrame,
  kLastFrame,
  kRemoveFrame,
  kFrameEarlier,   ///< the current frame one place earlier
  kFrameLater,
  kOnionSkin,      ///< the frames before and after shown behind, or not
  kPlay,           ///< plays or stops
  kFasterRate,     ///< one frame a second more
  kSlowerRate,
  kInbetween,   ///< one frame halfway to the next, shown
  kInbetweens,  ///< as many as asked, timed as asked
};

/// One chord and its command. A chord is a virtual key (Keyboard.h; letters as their capitals,
/// whatever Caps Lock says) with exactly the modifiers Shift (ssShift, ssAlt, ssCtrl of them),
/// or with any modifiers at all.
struct TCommandChord {
  TCommand Command;
  int Key;
  TShiftState Shift;
  bool AnyShift;
  /// The chord as the user reads it: "Ctrl+Shift+S".
  const char* Name;
};

/// Every chord, grouped by command in the order of TCommand.
std::span<const TCommandChord> CommandChords();

/// The command a key press gives; kNone for a key that gives none.
TCommand CommandOf(int key, TShiftState shift);

/// Whether the command acts while the mouse holds a handle; every other waits for the mouse to
/// let go and does nothing meanwhile.
bool ActsWhileHeld(TCommand command);

/// Whether the command acts while the frames play: the ones that stop them, and closing.
bool ActsWhilePlaying(TCommand command);

/// Whether the command toggles something, so that a key held past the keyboard's repeat delay
/// acts once, not again on every repeat.
bool ActsOncePerPress(TCommand command);

/// Whether the command acts on the figure under the pointer or at the pointer, and so does
/// nothing with the pointer away from the surface.
bool NeedsPointer(TCommand command);
