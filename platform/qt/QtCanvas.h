// The raster canvas: TCanvas over QPainter on a QImage.
#pragma once

#include "Graphics.h"
