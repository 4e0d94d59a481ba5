// The surface's picture as a file's or the clipboard's bytes: the bitmap as the window shows it,
// at its device pixel ratio, as a PNG. The clipboard offers it and the export writes it.
#pragma once

#include <QByteArray>
#include <memory>

#include "PixelCanvas.h"

class TImage;

/// The bitmap of an image control as a PNG of its device pixels, with the resolution of the
/// screen it is shown on.
QByteArray BitmapPng(TImage& picture);

/// A pixel canvas on the raster canvas: the same pixels the window paints at that ratio, with no
/// screen needed (Qt's offscreen platform will do, or none at all).
std::unique_ptr<TPixelCanvas> MakePixelCanvas(int width, int height, int ratio, bool transparent);
