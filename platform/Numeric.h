// The number type the figures compute in, and pi to its precision. Internal to the program: the
// core, the platform's plain part and the built-in types share it so that no file carries its own
// copy of either.
#pragma once

#include <limits>

// Every number the program shows is pinned to the last bit of x86-64 extended precision: the
// readout, the vertex positions and the drawing calls all round once from long double. A long
// double of any other width (plain double on some ABIs, binary128 on others) would build and run
// but move those bits.
static_assert(std::numeric_limits<long double>::digits == 64,
              "stickpose needs long double with a 64-bit significand (x86-64 extended "
              "precision): every pinned number depends on it");

/// The type of every intermediate value of the figures' arithmetic: x86-64 extended precision.
using Ext = long double;

/// Pi to the precision of long double.
inline constexpr Ext Pi = 3.141592653589793238462643383279502884L;
