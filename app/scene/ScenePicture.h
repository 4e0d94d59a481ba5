// The scene's picture: a scene drawn on any canvas (the window's bitmap, the SVG canvas, a
// recording), figure by figure with their handles and the rings of their pins.
#pragma once

#include <cstdint>
#include <string>

#include "Graphics.h"
#include "Scene.h"

/// Colour of the root handles, $00BBGGRR: red FF, green 88, blue 00, an orange.
inline constexpr TColor kRootHandleColor = 0x0088FF;

/// Colour of the ring round a pinned end's handle, $00BBGGRR: a dark blue, apart from the red
/// joints and the orange roots, that stands out on white (8:1).
inline constexpr TColor PinColor = 0xBE4600;
/// Colour of the halo the ring lies on, a pixel wider on either side: it stands out on the black
/// of a limb, where the blue alone would not.
inline constexpr TColor PinHaloColor = clWhite;
/// Pen width of that ring, its halo's, and the room left between the ring and the handle's dot,
/// in pixels.
inline constexpr std::int32_t kPinRingWidth = 2;
inline constexpr std::int32_t kPinHaloWidth = kPinRingWidth + 2;
inline constexpr std::int32_t kPinRingGap = 2;

/// Strokes a ring round the handle of every pinned end of f, kPinRingGap outside the dot, in
/// PinColor over its halo in PinHaloColor; draws nothing for a figure without pins.
void DrawPins(const TSceneFigure& f, TCanvas& canvas);

/// Draws figure 0, then figure 1 and so on, each with its handles and the rings of its pins
/// unless `handles` is false.
void DrawFigures(const TScene& scene, TCanvas& canvas, TColor joint, TColor root, bool handles);

/// Clears `surface` with the canvas's brush and draws figure 0, then figure 1 and so on, each
/// with its handles (joints in `joint`, the root in `root`) and the rings of its pins; without
/// `handles`, the figures alone.
void DrawScene(const TScene& scene, TCanvas& canvas, const TRect& surface, TColor joint,
               TColor root, bool handles = true);

/// The scene as an SVG document of width x height surface pixels, drawn as DrawScene draws it.
std::string SceneSvg(const TScene& scene, int width, int height, TColor joint, TColor root,
                     bool handles = true);
