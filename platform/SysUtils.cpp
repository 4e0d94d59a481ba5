#include "SysUtils.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The digits are written once at this many significant digits and rounded from there, so a value
// just under a half of the kept precision (4.4999999999999999999) rounds like the half it prints
// as.
constexpr int kSourceDigits = 18;

// Fixed form keeps at most this many zeros between the separator and the first digit.
constexpr int kMaxLeadingZeros = 3;

class TextWriter {
 public:
  explicit TextWriter(TFloatText& buffer) : buffer_(buffer) {}

  void Put(char c) { buffer_[length_++] = c; }
  void Put(std::string_view s) {
    for (char c : s) Put(c);
  }
  void PutZeros(int count) {
    for (int i = 0; i < count; ++i) Put('0');
  }
  std::string_view Text() const { return {buffer_.data(), length_}; }

 private:
  TFloatText& buffer_;
  std::size_t length_ = 0;
};

// The significant digits of a finite, non-zero magnitude and its exponent E, so that the value is
// 0.d1 d2 ... x 10^E.
struct Decimal {
  char digits[kSourceDigits];
  int count;
  int exponent;
};

Decimal ToDecimal(long double magnitude, int precision) {
  // to_chars is exact and ignores the C locale, which the application object sets to the user's
  // and which would otherwise change what printf or strtod make of the separator.
  char text[48];
  const std::to_chars_result written = std::to_chars(
      text, text + sizeof text, magnitude, std::chars_format::scientific, kSourceDigits - 1);
  // text is "d.ddddddddddddddddde[+-]x..."
  Decimal d{};
  d.digits[0] = text[0];
  std::copy(text + 2, text + 1 + kSourceDigits, d.digits + 1);
  const char* sign = text + 1 + kSourceDigits + 1;
  int exponent = 0;
  std::from_chars(sign + 1, written.ptr, exponent);
  if (*sign == '-') exponent = -exponent;
  d.exponent = exponent + 1;

  d.count = precision;
  if (precision < kSourceDigits && d.digits[precision] >= '5') {
    int i = precision - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // 9.99.. carried into a new leading digit: the rest are the zeros just written.
      d.digits[0] = '1';
      ++d.exponent;
    }
  }
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

void PutExponent(TextWriter& out, int exponent, int digits) {
  if (exponent < 0) out.Put('-');
  char text[8];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, std::abs(exponent));
  out.PutZeros(digits - static_cast<int>(written.ptr - text));
  out.Put(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
}

}  // namespace

TFormatSettings LocaleFormatSettings(const char* localeName) {
  TFormatSettings settings;
  const locale_t locale = newlocale(LC_NUMERIC_MASK, localeName, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return settings;
  const char* radix = nl_langinfo_l(RADIXCHAR, locale);
  const std::size_t length = radix != nullptr ? std::strlen(radix) : 0;
  if (length > 0 && length < settings.DecimalSeparator.size()) {
    std::copy(radix, radix + length, settings.DecimalSeparator.begin());
    settings.DecimalSeparator[length] = '\0';
  }
  freelocale(locale);
  return settings;
}

TFormatSettings FormatSettings = LocaleFormatSettings("");

std::string_view FloatToText(TFloatText& buffer, long double value, int precision, int digits,
                             const TFormatSettings& settings) {
  precision = std::clamp(precision, 1, kSourceDigits);
  digits = std::clamp(digits, 0, 4);
  TextWriter out(buffer);
  if (std::isnan(value)) {
    out.Put("NAN");
    return out.Text();
  }
  if (std::signbit(value) && value != 0) out.Put('-');
  if (std::isinf(value)) {
    out.Put("INF");
    return out.Text();
  }
  if (value == 0) {
    out.Put('0');
    return out.Text();
  }

  const Decimal d = ToDecimal(std::fabs(value), precision);
  const std::string_view all(d.digits, static_cast<std::size_t>(d.count));
  const std::string_view separator = settings.DecimalSeparatorText();
  if (d.exponent > precision || d.exponent < -kMaxLeadingZeros) {
    out.Put(all[0]);
    if (all.size() > 1) {
      out.Put(separator);
      out.Put(all.substr(1));
    }
    out.Put('E');
    PutExponent(out, d.exponent - 1, digits);
  } else if (d.exponent <= 0) {
    out.Put('0');
    out.Put(separator);
    out.PutZeros(-d.exponent);
    out.Put(all);
  } else {
    const auto integerDigits = static_cast<std::size_t>(d.exponent);
    out.Put(all.substr(0, integerDigits));
    if (all.size() < integerDigits) out.PutZeros(static_cast<int>(integerDigits - all.size()));
    if (all.size() > integerDigits) {
      out.Put(separator);
      out.Put(all.substr(integerDigits));
    }
  }
  return out.Text();
}

std::string FloatToStrF(long double value, int precision, int digits,
                        const TFormatSettings& settings) {
  TFloatText buffer;
  return std::string(FloatToText(buffer, value, precision, digits, settings));
}
