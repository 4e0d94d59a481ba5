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

}  // namespace
