// Number-to-text conversion for the caption readout.
#pragma once

#include <string>

/// Formats `value` in general format with `precision` significant digits.
std::string FloatToStrF(long double value, int precision, int digits);
