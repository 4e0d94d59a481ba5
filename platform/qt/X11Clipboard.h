// The X clipboard read by the program itself. Qt's own reading holds the window for 5 s on every
// request the other program leaves unanswered, asks again for every format it looks for (19 times
// for a paste), paints nothing meanwhile, takes an owner that stopped halfway for an empty one,
// and takes in all that is offered however much. This reads the CLIPBOARD selection by the
// inter-client conventions: what it offers (TARGETS) once, then one format, in one go or in parts
// (INCR), under one deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "Clipboard.h"

/// On X11, reads the CLIPBOARD selection as TClipboard::Read promises, through Qt's connection to
/// the server: one deadline `wait` from the call for all the other program's answers, the event
/// loop running meanwhile with user input held back for after the read (so the window paints,
/// and no handler runs inside another), and no more than about `maxBytes` taken in. The owner
/// going away, or letting another program take the clipboard, ends the wait at once.
/// std::nullopt elsewhere (Wayland, offscreen), where Qt's clipboard is all there is.
std::optional<TClipboardRead> ReadX11Clipboard(const std::vector<std::string_view>& formats,
                                               std::size_t maxBytes,
                                               std::chrono::milliseconds wait = kClipboardWait);
