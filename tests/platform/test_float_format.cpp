// General number format: significant-digit rounding, fixed and scientific forms on both sides of
// their boundaries, and the decimal separator of the user's locale, independent of the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "SysUtils.h"

namespace {

// Passed explicitly, so the digit tests below never depend on the locale of the machine that runs
// them.
const TFormatSettings kDot{};

// Three significant digits and no minimum number of exponent digits. A double argument widens to
// long double exactly, so it brings its own binary error along.
std::string Readout(long double value) { return FloatToStrF(value, 3, 0, kDot); }

TEST(FloatToStrF, ReadoutExamples) {
  EXPECT_EQ(Readout(-45), "-45");
  EXPECT_EQ(Readout(4.5812), "4.58");
  EXPECT_EQ(Readout(331.93), "332");
  // Rounding comes before the choice of form: 999.6 becomes 1000, whose four integer digits exceed
  // the precision of 3, so the result is scientific.
  EXPECT_EQ(Readout(999.6), "1E3");
  EXPECT_EQ(Readout(1080), "1.08E3");
  EXPECT_EQ(Readout(0.0001234), "0.000123");
  EXPECT_EQ(Readout(0.00001234), "1.23E-5");
  EXPECT_EQ(Readout(0), "0");
  // The sign of a negative zero is dropped.
  EXPECT_EQ(Readout(-0.0), "0");
}

TEST(FloatToStrF, FixedUpToAsManyIntegerDigitsAsThePrecision) {
  EXPECT_EQ(Readout(999.4), "999");
  EXPECT_EQ(Readout(999.5), "1E3");
  EXPECT_EQ(Readout(1000), "1E3");
  EXPECT_EQ(Readout(-999.5), "-1E3");
  // A zero among the integer digits stays, while zeros after the separator go: 9.9951 rounds to
  // 10.0 and prints as 10.
  EXPECT_EQ(Readout(120), "120");
  EXPECT_EQ(Readout(9.9951), "10");
}

TEST(FloatToStrF, FixedDownToThreeZerosAfterTheSeparator) {
  EXPECT_EQ(Readout(0.000999), "0.000999");
  // Four zeros after the separator are one too many for the fixed form. The next value starts with
  // four as well, but rounds to 0.000100, which has three, and so stays fixed.
  EXPECT_EQ(Readout(0.0000999), "9.99E-5");
  EXPECT_EQ(Readout(0.00009996), "0.0001");
  EXPECT_EQ(Readout(0.5), "0.5");
}

TEST(FloatToStrF, HalvesRoundAwayFromZero) {
  // 1.125 and 0.3125 are exact in binary, so these are true halves. Rounding half to even would
  // give 1.12 and 0.312 instead.
  EXPECT_EQ(Readout(1.125), "1.13");
  EXPECT_EQ(Readout(-1.125), "-1.13");
  EXPECT_EQ(Readout(0.3125), "0.313");
}

TEST(FloatToStrF, RoundsFromEighteenDigits) {
  // 1.125 less one unit in the last place of long double prints as 1.12500000000000000 at 18
  // digits, so it rounds up like the half itself.
  EXPECT_EQ(Readout(std::nextafter(1.125L, 0.0L)), "1.13");
  // The double nearest 2.675 is 2.67499999999999982..., below the half at 18 digits.
  EXPECT_EQ(Readout(2.675), "2.67");
  // The double nearest 0.1 is 0.10000000000000000555..., and 18 digits are enough to show its
  // error. The long double literal on the next line is closer, so its digits round to 0.1 and the
  // trailing zeros go.
  EXPECT_EQ(FloatToStrF(0.1, 18, 0, kDot), "0.100000000000000006");
  EXPECT_EQ(FloatToStrF(0.1L, 18, 0, kDot), "0.1");
}

TEST(FloatToStrF, OtherPrecisionsAndExponentDigits) {
  // The third argument is the least number of exponent digits, padded with zeros: 2 turns E3 into
  // E03, and 4 below turns E-5 into E-0005.
  EXPECT_EQ(FloatToStrF(1080, 2, 2, kDot), "1.1E03");
  EXPECT_EQ(FloatToStrF(0.00001234, 3, 4, kDot), "1.23E-0005");
  EXPECT_EQ(FloatToStrF(123456, 6, 0, kDot), "123456");
  EXPECT_EQ(FloatToStrF(1234567, 6, 0, kDot), "1.23457E6");
  EXPECT_EQ(FloatToStrF(2.5, 1, 0, kDot), "3");
  EXPECT_EQ(FloatToStrF(1e300, 3, 0, kDot), "1E300");
  // Infinities and NaN come out as words, whatever the precision.
  EXPECT_EQ(FloatToStrF(std::numeric_limits<long double>::infinity(), 3, 0, kDot), "INF");
  EXPECT_EQ(FloatToStrF(-std::numeric_limits<long double>::infinity(), 3, 0, kDot), "-INF");
  EXPECT_EQ(FloatToStrF(std::numeric_limits<long double>::quiet_NaN(), 3, 0, kDot), "NAN");
}

TEST(FloatToText, LongestTextsFitTheBuffer) {
  TFormatSettings wide;  // a separator of four UTF-8 bytes
  wide.DecimalSeparator = {'\xF0', '\x9F', '\x98', '\x80', '\0'};
  const std::string sep = "\xF0\x9F\x98\x80";
  TFloatText buffer;
  // The expected digits are those of the smallest 80-bit extended long double; another long double
  // format would have a different value here.
  EXPECT_EQ(FloatToText(buffer, -std::numeric_limits<long double>::denorm_min(), 18, 4, wide),
            "-3" + sep + "6451995318824746E-4951");
  // The longest fixed form: a sign, a zero, the four-byte separator, three zeros and 18 digits
  // make 27 bytes.
  EXPECT_EQ(FloatToText(buffer, -0.000123456789012345678L, 18, 4, wide),
            "-0" + sep + "000123456789012345678");
}

TEST(SeparatorFormatSettings, OneGraphicCharacterInUtf8OrAPoint) {
  struct Case {
    const char* name;
    // A string_view, so that the case with a NUL inside keeps its full length of two.
    std::string_view separator;
    const char* codeset;
    const char* expected;
  };
  // The codeset decides what the bytes mean: 0xB7 is a middle dot in ISO-8859-1 but no character
  // by itself in UTF-8. Input that cannot be decoded, is not exactly one character, or is a space,
  // control or line separator falls back to a point.
  const Case cases[] = {
      {"ASCII comma", ",", "ANSI_X3.4-1968", ","},
      {"Latin-1 middle dot", "\xB7", "ISO-8859-1", "\xC2\xB7"},
      {"Latin-9 euro sign", "\xA4", "ISO-8859-15", "\xE2\x82\xAC"},
      {"Arabic decimal separator", "\xD9\xAB", "UTF-8", "\xD9\xAB"},
      {"four-byte character", "\xF0\x9F\x98\x80", "UTF-8", "\xF0\x9F\x98\x80"},
      {"Latin-1 byte read as UTF-8", "\xB7", "UTF-8", "."},
      {"truncated sequence", "\xE2\x82", "UTF-8", "."},
      {"two characters", ",,", "UTF-8", "."},
      {"empty", "", "UTF-8", "."},
      {"line break", "\n", "UTF-8", "."},
      {"NUL inside", std::string_view(",\0", 2), "UTF-8", "."},
      {"space", " ", "UTF-8", "."},
      {"no-break space", "\xA0", "ISO-8859-1", "."},
      {"C1 control", "\xC2\x85", "UTF-8", "."},
      {"line separator", "\xE2\x80\xA8", "UTF-8", "."},
      {"unknown character set", ",", "NO-SUCH-CHARSET", "."},
      {"no character set", ",", "", "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SeparatorFormatSettings(c.separator, c.codeset).DecimalSeparatorText(), c.expected);
  }
}

// Each test gets its own process under CTest; run together, they put back what they change.
class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef STICKPOSE_NO_TEST_LOCALE
    // This returns from SetUp before anything is saved, and the test body does not run.
    GTEST_SKIP() << "localedef was not found when the build was configured, so there is no "
                    "German locale to test the comma separator with; install the locales package";
#endif
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The text is copied because a later setenv may invalidate the pointer from getenv. An unset
      // variable is kept apart from an empty one, so each can be restored as it was.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    // Counts what was saved rather than kVariables: TearDown also runs after a skipped SetUp, when
    // saved_ is empty.
    for (std::size_t i = 0; i < saved_.size(); ++i) Set(kVariables[i], saved_[i]);
    std::setlocale(LC_ALL, "C");
  }

  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      // No value means the variable is removed; an empty string would leave it set.
      unsetenv(name);
    }
  }

  // In order of precedence, LC_ALL first. saved_ holds the old values at the same indices.
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  static constexpr const char* kGerman = "de_DE.UTF-8";
  // Compiled from tests/platform/locales: en_US with a middle dot (0xB7 in Latin-1), and with a
  // line break.
  static constexpr const char* kMiddotLatin1 = "middot.ISO-8859-1";
  static constexpr const char* kNewline = "newline.UTF-8";
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleTest, GermanLocaleWritesAComma) {
  // The locale is asked for by name, so neither the environment nor the C locale has to be
  // changed.
  const TFormatSettings german = LocaleFormatSettings(kGerman);
  EXPECT_EQ(german.DecimalSeparatorText(), ",");
  EXPECT_EQ(FloatToStrF(4.5812, 3, 0, german), "4,58");
  EXPECT_EQ(FloatToStrF(1080, 3, 0, german), "1,08E3");
  EXPECT_EQ(FloatToStrF(0.0001234, 3, 0, german), "0,000123");
}

TEST_F(LocaleTest, DigitsDoNotDependOnTheCLocale) {
  // The application object sets the C locale to the user's, after which printf and strtod use
  // the comma too.
  ASSERT_NE(std::setlocale(LC_ALL, kGerman), nullptr);
  // Under the German C locale, digits made with printf would carry a comma; the point must still
  // come from the settings passed in.
  EXPECT_EQ(FloatToStrF(4.5812, 3, 0, kDot), "4.58");
  EXPECT_EQ(FloatToStrF(-0.00001234, 3, 0, kDot), "-1.23E-5");
  EXPECT_EQ(FloatToStrF(4.5812, 3, 0, LocaleFormatSettings(kGerman)), "4,58");
}

TEST_F(LocaleTest, UserLocaleComesFromTheEnvironment) {
  struct Case {
    const char* name;
    // In the three variables nullptr means unset, which differs from the empty string of the
    // fourth case.
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    const char* cLocale;
    const char* separator;
  };
  const Case cases[] = {
      {"LANG alone", nullptr, nullptr, kGerman, "C", ","},
      {"LC_NUMERIC before LANG", nullptr, kGerman, "C.UTF-8", "C", ","},
      {"LC_ALL before both", kGerman, "C", "C", "C", ","},
      {"an empty LC_ALL counts as unset", "", nullptr, kGerman, "C", ","},
      {"the C locale plays no part", nullptr, nullptr, "C.UTF-8", kGerman, "."},
      {"a locale that is not installed gives a point", nullptr, nullptr, "xx_XX.UTF-8", "C", "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto value = [](const char* v) {
      return v ? std::optional<std::string>(v) : std::nullopt;
    };
    Set("LC_ALL", value(c.lcAll));
    Set("LC_NUMERIC", value(c.lcNumeric));
    Set("LANG", value(c.lang));
    // A locale given by name ignores the environment, so the C locale and the variables can
    // disagree, as in the fifth case.
    ASSERT_NE(std::setlocale(LC_ALL, c.cLocale), nullptr);
    // An empty name selects the locale that the environment variables describe.
    EXPECT_EQ(LocaleFormatSettings("").DecimalSeparatorText(), c.separator);
  }
}

// The window title is UTF-8 and one line: a Latin-1 byte or a line break of the locale must not
// reach it as it is.
TEST_F(LocaleTest, SeparatorOfOtherCharacterSetsComesOutAsOneUtf8Character) {
  const TFormatSettings middot = LocaleFormatSettings(kMiddotLatin1);
  EXPECT_EQ(middot.DecimalSeparatorText(), "\xC2\xB7");
  // The literal is split because a hex escape takes every hex digit that follows, and would
  // swallow the 58.
  EXPECT_EQ(FloatToStrF(4.5812, 3, 0, middot),
            "4\xC2\xB7"
            "58");
  EXPECT_EQ(LocaleFormatSettings(kNewline).DecimalSeparatorText(), ".");
  // LC_ALL outranks the other two variables, so setting it alone is enough; TearDown puts it back.
  setenv("LC_ALL", kMiddotLatin1, 1);
  EXPECT_EQ(LocaleFormatSettings("").DecimalSeparatorText(), "\xC2\xB7");
}

}  // namespace
