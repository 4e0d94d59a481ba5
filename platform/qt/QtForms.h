// The window library on Qt 6: form, image control and application object.
#pragma once

#include "Forms.h"
