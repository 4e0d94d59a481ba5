#include <gtest/gtest.h>

#include "Keyboard.h"

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ReleaseAllKeys();
    SetKeyToggled(VK_CAPITAL, false);
  }
};

// The figures test the held bit with the mask 0x80, so the toggle bit must never reach it and the
// held state must stay negative as a 16-bit value.
TEST_F(KeyboardTest, HeldAndToggledAreSeparateBits) {
  struct Case {
    const char* name;
    bool down;
    bool toggled;
    std::int16_t state;
  };
  const Case cases[] = {
      {"up, light off", false, false, 0},
      {"up, light on", false, true, 1},
      {"held, light off", true, false, static_cast<std::int16_t>(0xFF80)},
      {"held, light on", true, true, static_cast<std::int16_t>(0xFF81)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetKeyDown(VK_CAPITAL, c.down);
    SetKeyToggled(VK_CAPITAL, c.toggled);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), c.state);
    EXPECT_EQ((GetKeyState(VK_CAPITAL) & 0x80) != 0, c.down);
  }
}

TEST_F(KeyboardTest, KeysAreIndependentAndLosingFocusReleasesThemButKeepsTheLight) {
  SetKeyDown(VK_SHIFT, true);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
  SetKeyDown(VK_CAPITAL, true);
  SetKeyToggled(VK_CAPITAL, true);
  ReleaseAllKeys();
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
}

TEST_F(KeyboardTest, CodesOutsideOneByteAreNoKeys) {
  SetKeyDown(-1, true);
  SetKeyDown(256, true);
  EXPECT_EQ(GetKeyState(-1), 0);
  EXPECT_EQ(GetKeyState(256), 0);
  EXPECT_EQ(GetKeyState(0x7FFFFFFF), 0);
}

// Both sides of each row of letters, in XKB keycodes (evdev's plus 8).
TEST(UsLetterAt, NamesTheLetterKeysByTheirPlaceAndNothingElse) {
  struct Case {
    const char* name;
    unsigned keycode;
    int letter;
  };
  const Case cases[] = {
      {"Tab, before Q", 23, 0}, {"Q", 24, 'Q'},
      {"P", 33, 'P'},           {"[ after P", 34, 0},
      {"Caps Lock", 66, 0},     {"A", 38, 'A'},
      {"L", 46, 'L'},           {"; after L", 47, 0},
      {"left Shift", 50, 0},    {"< of a 105-key board", 94, 0},
      {"Z", 52, 'Z'},           {"B", 56, 'B'},
      {"M", 58, 'M'},           {", after M", 59, 0},
      {"none", 0, 0},           {"beyond one byte", 0x10000 + 56, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UsLetterAt(c.keycode), c.letter);
  }
}

}  // namespace
