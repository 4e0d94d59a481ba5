/*
 * One table of held and toggled flags, shared by the whole program, is written by the setters and
 * packed into bits by GetKeyState; UsLetterAt is a pure lookup apart from it.
 */
#include "Keyboard.h"

#include <array>
#include <string_view>

namespace {

struct KeyState {
  bool down = false;
  bool toggled = false;
};

// Virtual-key codes are one byte; anything else is not a key.
std::array<KeyState, 256> keys;

bool IsKey(int virtualKey) { return virtualKey >= 0 && virtualKey < static_cast<int>(keys.size()); }

}  // namespace

std::int16_t GetKeyState(int virtualKey) {
  if (!IsKey(virtualKey)) return 0;
  const KeyState& k = keys[static_cast<unsigned>(virtualKey)];
  // Bit 15 makes the result negative while held: -128 alone, -127 with the toggle bit.
  std::uint16_t state = k.down ? 0xFF80u : 0u;
  if (k.toggled) state |= 1u;
  return static_cast<std::int16_t>(state);
}

void SetKeyDown(int virtualKey, bool down) {
  if (IsKey(virtualKey)) keys[static_cast<unsigned>(virtualKey)].down = down;
}

void SetKeyToggled(int virtualKey, bool on) {
  if (IsKey(virtualKey)) keys[static_cast<unsigned>(virtualKey)].toggled = on;
}

int UsLetterAt(unsigned keycode) {
  // The three rows of letters, each in order from its first keycode.
  struct Row {
    unsigned First;
    std::string_view Letters;
  };
  static constexpr Row kRows[] = {{24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}};
  for (const Row& row : kRows) {
    // Testing First before subtracting keeps the unsigned difference from wrapping. Keycode 56
    // gives index 4 in the third row, 'B'; 34 falls between rows and gives 0.
    if (keycode >= row.First && keycode - row.First < row.Letters.size()) {
      return row.Letters[keycode - row.First];
    }
  }
  return 0;
}

void ReleaseAllKeys() {
  for (KeyState& k : keys) k.down = false;
}
