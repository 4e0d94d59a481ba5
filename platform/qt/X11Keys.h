// Held keys read from the X server. Key events reach only the window that has the keyboard, so a
// key that went down or came up while another window had it is missed; the X server knows which
// keys are down whoever had the keyboard.
#pragma once

#include <cstdint>

/// On X11, from now on records the base modifiers of every pointer event of the X Input extension
/// that reaches the program (presses, moves, releases): the modifier keys physically down at the
/// moment of the event, whichever window had the keyboard. Caps Lock sets the Lock base modifier
/// only while it is down (its light is the locked modifier), so a lit light alone is no held key.
/// It also follows the raw key events of the key in B's place (VK_B_PLACE), which the server sends
/// whichever window has the keyboard, and records with each pointer event whether that key was
/// down. Does nothing elsewhere (Wayland, offscreen), where key events and mouse modifiers are all
/// there is.
void FollowHeldKeysOnX11();

/// Sets the held state (SetKeyDown) of Caps Lock and of the key in B's place to what was recorded
/// for the pointer event of that X server time (a mouse event's timestamp); nothing when none
/// was, or off X11. Shift and Ctrl come with the mouse event's own modifiers. A search of a fixed
/// table: no round trip, no allocation.
void TakeHeldKeysOfX11Event(std::uint64_t timestamp);

/// On X11, sets the held state of Caps Lock, Shift and Ctrl to whether a key the keyboard mapping
/// gives that key symbol is physically down now, and of the key in B's place to whether it is,
/// and returns true; elsewhere returns false. For the moment the window gains the keyboard, before
/// any pointer event: one round trip to the server, and libxcb allocates its reply (and the
/// mapping's when `reloadMapping`, or on the first call).
bool ReadHeldKeysFromServer(bool reloadMapping = false);
