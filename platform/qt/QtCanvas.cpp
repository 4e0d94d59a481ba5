#include "QtCanvas.h"
