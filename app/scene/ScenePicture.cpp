#include "ScenePicture.h"

#include <cmath>
#include <utility>

#include "SvgPicture.h"

void DrawPins(const TSceneFigure& f, TCanvas& canvas) {
  if (f.Pins.empty()) return;
  const TFigureType& type = FigureTypes[f.TypeIndex];
  for (const TPin& p : f.Pins) {
    // About the pixel the handle's dot is centred on, as DrawHandles rounds it.
    const TRealPoint E = f.Points[type.Segments[p.Segment].EndVertex];
    const auto x = static_cast<std::int32_t>(std::lrint(E.X));
    const auto y = static_cast<std::int32_t>(std::lrint(E.Y));
    // The dot's radius, a half pixel up for an odd diameter, then the gap and half the pen.
    const std::int32_t radius =
        (f.JointDotWidth(p.Segment) + 1) / 2 + kPinRingGap + kPinRingWidth / 2;
    for (const auto& [color, width] : {std::pair{PinHaloColor, kPinHaloWidth},
                                       std::pair{PinColor, kPinRingWidth}}) {
      canvas.Pen.Color = color;
      canvas.Pen.Width = width;
      // From the ring's own first point, so that the line AngleArc leads in with is none.
      canvas.MoveTo(x + radius, y);
      AngleArc(canvas.Handle(), x, y, static_cast<std::uint32_t>(radius), 0, 360);
    }
  }
}

void DrawScene(const TScene& scene, TCanvas& canvas, const TRect& surface, TColor joint,
               TColor root, bool handles) {
  canvas.FillRect(surface);
  DrawFigures(scene, canvas, joint, root, handles);
}

void DrawFigures(const TScene& scene, TCanvas& canvas, TColor joint, TColor root, bool handles) {
  for (const TSceneFigure& f : scene) {
    f.Draw(canvas, 1.0f);
    if (!handles) continue;
    f.DrawHandles(canvas, joint, root);
    DrawPins(f, canvas);
  }
}

std::string SceneSvg(const TScene& scene, int width, int height, TColor joint, TColor root,
                     bool handles) {
  TSvgCanvas canvas(width, height);
  DrawScene(scene, canvas, Rect(0, 0, width, height), joint, root, handles);
  return canvas.Document();
}
