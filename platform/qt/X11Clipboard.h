// The X clipboard read by the program itself. Qt's own reading holds the window for 5 s on every
// request the other program leaves unanswered, asks again for every format it looks for (19 times
// for a paste), paints nothing meanwhile, takes an owner that stopped halfway for an empty one,
// and takes in all that is offered however much. This reads the CLIPBOARD selection by the
// inter-client conventions: what it offers (TARGETS) once, then one format, in one go or in parts
// (INCR), under one deadline. Drops are read the same way from the XdndSelection.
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

/// On X11, starts following the drags that come over the program's windows (what each offers, and
/// the drop's time), for ReadX11Drop. Once is enough; harmless elsewhere.
void FollowDropsOnX11();

/// On X11, during the drop of a drag from another program (inside the drop event), reads the
/// first of `formats` that the drag offers from the XdndSelection, as ReadX11Clipboard reads the
/// clipboard: one deadline `wait`, the event loop running meanwhile with the user's input held,
/// the source going away ending the wait at once, no more than about `maxBytes` taken in.
/// text/plain comes as UTF-8 under any name of plain text the source offers. std::nullopt where
/// this cannot be done (not X11, no drop followed): Qt's own reading is all there is.
std::optional<TClipboardRead> ReadX11Drop(const std::vector<std::string_view>& formats,
                                          std::size_t maxBytes,
                                          std::chrono::milliseconds wait = kClipboardWait);
