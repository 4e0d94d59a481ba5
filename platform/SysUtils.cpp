#include "SysUtils.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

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
  const locale_t locale = newlocale(LC_NUMERIC_MASK, localeName, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return TFormatSettings{};
  // The separator's bytes are in the character set its own category was compiled with, which
  // need not be that of LC_CTYPE (LC_NUMERIC=de_DE.ISO-8859-1 with LANG=en_US.UTF-8), and the
  // other categories of this locale object are "C" anyway.
  const char* radix = nl_langinfo_l(RADIXCHAR, locale);
  const char* codeset = nl_langinfo_l(_NL_NUMERIC_CODESET, locale);
  const TFormatSettings settings =
      SeparatorFormatSettings(radix != nullptr ? radix : "", codeset != nullptr ? codeset : "");
  freelocale(locale);
  return settings;
}

namespace {

// The code point of `utf8` when it is exactly one well-formed UTF-8 sequence, else -1.
long SingleCodePoint(std::string_view utf8) {
  if (utf8.empty()) return -1;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  std::size_t length = 0;
  long cp = 0;
  if (lead < 0x80) {
    length = 1, cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07;
  } else {
    return -1;
  }
  if (utf8.size() != length) return -1;
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr long kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

// Whether a code point shows as a mark of its own on one line: no control, no space, no line or
// paragraph separator. The classes come from the C.UTF-8 locale built into glibc, so they do not
// depend on what the user's locale or the C locale are; without it only ASCII passes.
bool IsGraphic(long cp) {
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (cp <= 0x20 || (cp >= 0x7F && cp <= 0xA0)) return false;
  if (unicode == static_cast<locale_t>(0)) return cp < 0x7F;
  return iswgraph_l(static_cast<wint_t>(cp), unicode) != 0 &&
         iswspace_l(static_cast<wint_t>(cp), unicode) == 0;
}

}  // namespace

TFormatSettings SeparatorFormatSettings(std::string_view separator, const char* codeset) {
  TFormatSettings settings;
  // iconv would read an empty name as the C locale's character set, which plays no part here.
  if (separator.empty() || codeset == nullptr || *codeset == '\0') return settings;
  const iconv_t converter = iconv_open("UTF-8", codeset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return settings;
  // Room for one character and a little more, so that a longer result shows as too long rather
  // than as cut short.
  char utf8[8];
  char* in = const_cast<char*>(separator.data());
  std::size_t inLeft = separator.size();
  char* out = utf8;
  std::size_t outLeft = sizeof utf8;
  const std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
  // A stateful character set may owe a shift back to its initial state.
  const bool complete =
      converted != static_cast<std::size_t>(-1) && inLeft == 0 &&
      iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  const std::string_view text(utf8, static_cast<std::size_t>(out - utf8));
  if (!complete || !IsGraphic(SingleCodePoint(text))) return settings;
  std::copy(text.begin(), text.end(), settings.DecimalSeparator.begin());
  settings.DecimalSeparator[text.size()] = '\0';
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
