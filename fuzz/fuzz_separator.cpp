// The decimal separator as a locale hands it over: bytes in the locale's character set, converted
// to the one character the readout shows. Whatever the bytes and the character set, the settings
// hold one graphic UTF-8 character or '.', and every readout written with them is one line of
// valid UTF-8 that fits its buffer.
//
// Input: a first byte below the size of kCodesets picks a character set from the table, and the
// rest is the separator; any other first byte starts a character set name of the input's own,
// ended by a newline, and the separator follows it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "SysUtils.h"

namespace {

const char* const kCodesets[] = {
    "UTF-8",  "ISO-8859-1", "ISO-8859-15", "ANSI_X3.4-1968", "CP1252", "KOI8-R",
    "EUC-JP", "GB18030",    "BIG5",        "SHIFT_JIS",      "UTF-16", "ISO-2022-JP",
    "UTF-7",  "TSCII",      "UTF-32BE",    "CP949",
};

// Whether `text` is well-formed UTF-8 with no control character (C0, DEL, C1) and no line or
// paragraph separator, decoded here independently of the code under test.
bool IsOneLineOfUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80         ? 1
                         : (lead >> 5) == 6  ? 2
                         : (lead >> 4) == 14 ? 3
                         : (lead >> 3) == 30 ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string codeset;
  std::string_view separator;
  if (data[0] < std::size(kCodesets)) {
    codeset = kCodesets[data[0]];
    separator = input.substr(1);
  } else {
    const std::size_t end = input.find('\n');
    if (end == std::string_view::npos) return 0;
    codeset = std::string(input.substr(0, end));
    separator = input.substr(end + 1);
  }

  const TFormatSettings settings = SeparatorFormatSettings(separator, codeset.c_str());
  const std::string_view chosen = settings.DecimalSeparatorText();
  if (chosen.empty() || chosen.size() > 4 || !IsOneLineOfUtf8(chosen) || chosen == " ") {
    std::abort();
  }
  // The longest readouts: every digit, both signs of the exponent, and the readout's own form.
  static constexpr long double kValues[] = {-0.000123456789012345678L, 1.08e3L, -45.0L, 4.5812L,
                                            1e-4950L};
  for (const long double value : kValues) {
    TFloatText buffer;
    const std::string_view text = FloatToText(buffer, value, 18, 4, settings);
    if (text.size() > buffer.size() || !IsOneLineOfUtf8(text)) std::abort();
    if (FloatToText(buffer, value, 3, 0, settings).find(chosen) == std::string_view::npos &&
        chosen != "." && value == 4.5812L) {
      std::abort();  // a kept separator must be the one written
    }
  }
  return 0;
}
