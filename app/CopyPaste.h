// Copy and paste: the scene leaves the program as a picture (PNG and SVG) and the pose as text, and
// a pose comes back from text.
#pragma once

#include "Clipboard.h"
#include "Forms.h"
#include "PoseText.h"

class TForm1;

/// The standard Copy key: Ctrl+C or Ctrl+Insert, with no other modifier.
bool IsCopyKey(int key, TShiftState shift);
/// The standard Paste key: Ctrl+V or Shift+Insert, with no other modifier.
bool IsPasteKey(int key, TShiftState shift);

/// The scene as an SVG document in surface pixels, drawn as the window draws it.
std::string ScenePicture(const TForm1& form);

/// Puts what the surface shows now on the clipboard as one entry: the bitmap as PNG, the scene as
/// SVG, and the pose as text, under its own type and as plain text.
void CopyScene(TForm1& form, TClipboard& clipboard);

/// The scene on the clipboard, from its own type if offered, else from plain text; or why there
/// is none. A text longer than a pose may be is refused without being
/// read whole, and a program holding the clipboard that does not answer is waited for a bounded
/// time (kClipboardWait).
TPoseRead PastedPose(TClipboard& clipboard);

/// The scene in a dropped text, or why there is none: the text that did not come, or was too long
/// to be taken in, is explained in the words of a paste's.
TPoseRead DroppedPose(const TDropData& drop);
