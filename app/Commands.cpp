/*
 * Looks up the command for a pressed key in one constant table of chords, and answers in which
 * situations a command may act. TEditing::Command calls CommandOf first, then asks about playback,
 * a held handle, key repeat and the pointer, in that order, before it runs anything. The functions
 * keep no state, and a command left out of a predicate gets false from it.
 */
#include "Commands.h"

#include <array>

#include "Keyboard.h"

namespace {

constexpr TShiftState kCtrl = ssCtrl, kCtrlShift = ssCtrl | ssShift, kAlt = ssAlt;

// No two rows share both key and modifiers, so a lookup does not depend on their order; a command
// may have several rows, as kRemove has Delete and BackSpace. A zero for the modifiers means that
// none may be held, except where AnyShift is true, as for Esc.
constexpr std::array kChords = {
    TCommandChord{TCommand::kUndo, 'Z', kCtrl, false, "Ctrl+Z"},
    TCommandChord{TCommand::kRedo, 'Z', kCtrlShift, false, "Ctrl+Shift+Z"},
    TCommandChord{TCommand::kRedo, 'Y', kCtrl, false, "Ctrl+Y"},
    TCommandChord{TCommand::kCancel, VK_ESCAPE, 0, true, "Esc"},
    TCommandChord{TCommand::kCopy, 'C', kCtrl, false, "Ctrl+C"},
    TCommandChord{TCommand::kCopy, VK_INSERT, kCtrl, false, "Ctrl+Insert"},
    TCommandChord{TCommand::kPaste, 'V', kCtrl, false, "Ctrl+V"},
    TCommandChord{TCommand::kPaste, VK_INSERT, ssShift, false, "Shift+Insert"},
    TCommandChord{TCommand::kDuplicate, 'D', kCtrl, false, "Ctrl+D"},
    TCommandChord{TCommand::kNewManikin, 'N', kCtrl, false, "Ctrl+N"},
    TCommandChord{TCommand::kNewChain, 'N', kCtrlShift, false, "Ctrl+Shift+N"},
    TCommandChord{TCommand::kRemove, VK_DELETE, 0, false, "Delete"},
    TCommandChord{TCommand::kRemove, VK_BACK, 0, false, "BackSpace"},
    TCommandChord{TCommand::kPin, 'P', 0, false, "P"},
    TCommandChord{TCommand::kMirror, 'M', 0, false, "M"},
    TCommandChord{TCommand::kHandles, 'H', 0, false, "H"},
    TCommandChord{TCommand::kSave, 'S', kCtrl, false, "Ctrl+S"},
    TCommandChord{TCommand::kSaveAs, 'S', kCtrlShift, false, "Ctrl+Shift+S"},
    TCommandChord{TCommand::kOpen, 'O', kCtrl, false, "Ctrl+O"},
    TCommandChord{TCommand::kExport, 'E', kCtrl, false, "Ctrl+E"},
    TCommandChord{TCommand::kClose, 'Q', kCtrl, false, "Ctrl+Q"},
    TCommandChord{TCommand::kClose, 'W', kCtrl, false, "Ctrl+W"},
    TCommandChord{TCommand::kNewFrame, 'D', kCtrlShift, false, "Ctrl+Shift+D"},
    TCommandChord{TCommand::kNextFrame, VK_RIGHT, 0, false, "Right"},
    TCommandChord{TCommand::kPreviousFrame, VK_LEFT, 0, false, "Left"},
    TCommandChord{TCommand::kFirstFrame, VK_HOME, 0, false, "Home"},
    TCommandChord{TCommand::kLastFrame, VK_END, 0, false, "End"},
    TCommandChord{TCommand::kRemoveFrame, VK_DELETE, kCtrl, false, "Ctrl+Delete"},
    TCommandChord{TCommand::kFrameEarlier, VK_LEFT, kAlt, false, "Alt+Left"},
    TCommandChord{TCommand::kFrameLater, VK_RIGHT, kAlt, false, "Alt+Right"},
    TCommandChord{TCommand::kOnionSkin, 'O', 0, false, "O"},
    TCommandChord{TCommand::kPlay, VK_SPACE, 0, false, "Space"},
    TCommandChord{TCommand::kFasterRate, VK_UP, 0, false, "Up"},
    TCommandChord{TCommand::kSlowerRate, VK_DOWN, 0, false, "Down"},
    TCommandChord{TCommand::kInbetween, 'T', 0, false, "T"},
    TCommandChord{TCommand::kInbetweens, 'T', kCtrl, false, "Ctrl+T"},
};

}  // namespace

std::span<const TCommandChord> CommandChords() { return kChords; }

TCommand CommandOf(int key, TShiftState shift) {
  // Only the modifier keys count: the mouse buttons held with a key are no part of its chord.
  const TShiftState modifiers = shift & (ssShift | ssAlt | ssCtrl);
  for (const TCommandChord& c : kChords) {
    // The modifiers must match exactly: Ctrl+Shift+Z passes over the first row, which wants Ctrl
    // alone, and gets kRedo from the second. Shift+Delete matches no row and gives kNone.
    if (c.Key == key && (c.AnyShift || c.Shift == modifiers)) return c.Command;
  }
  return TCommand::kNone;
}

bool ActsWhileHeld(TCommand command) { return command == TCommand::kCancel; }

// TEditing::Command stops playback and returns for kPlay and kCancel, but lets kClose go on to its
// own case.
bool ActsWhilePlaying(TCommand command) {
  return command == TCommand::kPlay || command == TCommand::kCancel ||
         command == TCommand::kClose;
}

// While the frames play, TEditing::Command tests a repeated kPlay key itself, because it returns
// there before it gets to this question.
bool ActsOncePerPress(TCommand command) {
  return command == TCommand::kPin || command == TCommand::kMirror ||
         command == TCommand::kHandles || command == TCommand::kOnionSkin ||
         command == TCommand::kPlay;
}

// TEditing::Command fetches the pointer's position only for the commands listed here, so a new
// command that reads that position must be added.
bool NeedsPointer(TCommand command) {
  switch (command) {
    case TCommand::kDuplicate:
    case TCommand::kNewManikin:
    case TCommand::kNewChain:
    case TCommand::kRemove:
    case TCommand::kPin:
    case TCommand::kMirror:
      return true;
    default:
      return false;
  }
}
