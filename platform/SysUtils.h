// Number-to-text conversion in general format, with the decimal separator of the user's locale.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

/// The locale-dependent parts of writing a number.
struct TFormatSettings {
  /// The decimal separator, UTF-8 and NUL-terminated: one character of one to four bytes.
  std::array<char, 5> DecimalSeparator{'.'};

  /// DecimalSeparator as text.
  std::string_view DecimalSeparatorText() const { return DecimalSeparator.data(); }

  friend bool operator==(const TFormatSettings&, const TFormatSettings&) = default;
};

/// The settings of the locale named `localeName`, or with "" of the user's locale as the
/// environment names it (LC_ALL, else LC_NUMERIC, else LANG; LOCPATH is honoured). The process's
/// global C locale plays no part. A locale that cannot be loaded gives '.'.
TFormatSettings LocaleFormatSettings(const char* localeName);

/// What the formatting functions use unless they are given settings: the user's locale, read from
/// the environment when the program starts.
extern TFormatSettings FormatSettings;

/// Room for every text that FloatToText writes, whatever its arguments.
inline constexpr std::size_t kFloatTextCapacity = 32;
using TFloatText = std::array<char, kFloatTextCapacity>;

/// Writes `value` in general format into `buffer` and returns the text; allocates nothing.
///
/// The value is written with 18 significant digits, rounded to `precision` (1 .. 18) significant
/// digits with a half rounded away from zero, and its trailing zeros are dropped. With the value
/// read as 0.ddd x 10^E: when E > precision or E < -3 it is written in scientific form, "1.08E3",
/// "1.23E-5", the exponent with at least `digits` (0 .. 4) digits and no plus sign; otherwise in
/// fixed form, "332", "4.58", "0.000123". Negative values get "-", zero (also -0) is "0", and
/// non-finite values are "NAN", "INF" or "-INF". Arguments outside their ranges are clamped.
std::string_view FloatToText(TFloatText& buffer, long double value, int precision, int digits,
                             const TFormatSettings& settings = FormatSettings);

/// FloatToText as a string.
std::string FloatToStrF(long double value, int precision, int digits,
                        const TFormatSettings& settings = FormatSettings);
