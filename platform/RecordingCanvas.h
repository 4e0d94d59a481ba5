// A canvas that records the calls made on it, for tests.
#pragma once

#include "Graphics.h"
