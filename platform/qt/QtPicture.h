// The surface's picture as a file's or the clipboard's bytes: the bitmap as the window shows it,
// at its device pixel ratio, as a PNG. The clipboard offers it and the export writes it.
#pragma once

#include <QByteArray>

class TImage;

/// The bitmap of an image control as a PNG of its device pixels, with the resolution of the
/// screen it is shown on.
QByteArray BitmapPng(TImage& picture);
