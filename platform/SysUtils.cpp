#include "SysUtils.h"

std::string FloatToStrF(long double value, int precision, int digits) {
  (void)value, (void)precision, (void)digits;
  return {};
}
