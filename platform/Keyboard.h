// Which keys are held down, as the window system reports them. The figures ask; the window (or a
// test) tells. Letters and digits have their ASCII codes as virtual-key codes.
#pragma once

#include <cstdint>

inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
/// The key in B's place on a US keyboard, whatever letter the active layout gives it: a bend key
/// beside Caps Lock that locks nothing. Only its held state is kept; key events name the letter
/// the layout gives, and a key event's place is told apart (TForm::KeyDown).
inline constexpr int VK_B_PLACE = 0xE8;

/// State of a key: the high bits (mask 0x8000, and 0x80 of the low byte) are set while the key is
/// held down; bit 0 is set while its lock is toggled on (Caps Lock's light). Unknown keys give 0.
std::int16_t GetKeyState(int virtualKey);

/// Whether the key is held down now (GetKeyState's key-down bit, mask 0x80); a lit lock alone does
/// not count.
inline bool KeyHeld(int virtualKey) { return (GetKeyState(virtualKey) & 0x80) != 0; }

/// Records that a key went down or came up.
void SetKeyDown(int virtualKey, bool down);

/// Records whether a key's lock is toggled on.
void SetKeyToggled(int virtualKey, bool on);

/// The letter a US layout prints on the key of that XKB keycode, 'A' to 'Z', or 0 for every other
/// key: the key's place, whatever the active layout gives it. XKB keycodes are the Linux input
/// codes plus 8 wherever the keyboard is read through evdev or libinput (X servers, Wayland
/// compositors), and the letter keys have the same codes under the older XFree86 keyboard driver.
int UsLetterAt(unsigned keycode);

/// Forgets every held key, for when the window loses the keyboard and would miss the releases.
/// Toggle states are kept.
void ReleaseAllKeys();
