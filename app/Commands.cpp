#include "Commands.h"

#include <array>

#include "Keyboard.h"

namespace {

constexpr TShiftState kCtrl = ssCtrl, kCtrlShift = ssCtrl | ssShift;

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
};

}  // namespace

std::span<const TCommandChord> CommandChords() { return kChords; }

TCommand CommandOf(int key, TShiftState shift) {
  // Only the modifier keys count: the mouse buttons held with a key are no part of its chord.
  const TShiftState modifiers = shift & (ssShift | ssAlt | ssCtrl);
  for (const TCommandChord& c : kChords) {
    if (c.Key == key && (c.AnyShift || c.Shift == modifiers)) return c.Command;
  }
  return TCommand::kNone;
}

bool ActsWhileHeld(TCommand command) { return command == TCommand::kCancel; }

bool ActsOncePerPress(TCommand command) {
  return command == TCommand::kPin || command == TCommand::kMirror ||
         command == TCommand::kHandles;
}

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
