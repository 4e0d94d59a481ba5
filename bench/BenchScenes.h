// What the benchmarks drag and draw: the program's window started headless on the raster canvas,
// the synthetic types next to the built-in ones, and the pointer paths of a drag.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "BuiltinTypes.h"
#include "FigureUnit.h"
#include "Forms.h"
#include "Graphics.h"
#include "HeadlessProgram.h"
#include "SyntheticTypes.h"
// The window, and with it the program's scene (app/Scene.h, which this file's name hides).
#include "Unit1.h"

namespace benchmark {
class State;
}

namespace bench {

inline constexpr int SurfaceSize = 340;

/// Manikin segments worth telling apart: the torso carries the whole upper body, a forearm
/// nothing.
inline constexpr std::uint8_t Torso = 0;
inline constexpr std::uint8_t RightForearm = 6;

/// After the built-in types: a chain and a tree of 16, 64 and 255 segments, in that order, and a
/// type that draws only its root dot. The built-in types must be there.
inline void AddSyntheticTypes() {
  for (std::uint8_t n : {16, 64, 255}) {
    FigureTypes.push_back(MakeSyntheticType(SyntheticShape::Chain, n));
    FigureTypes.push_back(MakeSyntheticType(SyntheticShape::Tree, n));
  }
  TFigureType blank;
  blank.AddSegment(0, skStroke, 1, 0, 0, 1);
  FigureTypes.push_back(std::move(blank));
}

/// The built-in types and then the synthetic ones.
inline void BuildTypes() {
  BuildFigureTypes();
  AddSyntheticTypes();
}

/// Index in FigureTypes of the synthetic type of that shape and size (16, 64 or 255).
inline std::uint8_t SyntheticIndex(SyntheticShape shape, int segments) {
  const int size_slot = segments == 16 ? 0 : segments == 64 ? 1 : 2;
  return static_cast<std::uint8_t>(2 + 2 * size_slot + (shape == SyntheticShape::Tree ? 1 : 0));
}

/// Index in FigureTypes of the type that draws only its root dot.
inline constexpr std::uint8_t BlankIndex = 8;

/// The program started headless, its drawing surface a raster canvas with antialiasing on or off,
/// at that device pixel ratio.
std::unique_ptr<THeadlessProgram> StartProgram(bool antialiasing, double devicePixelRatio = 1);

/// Holds the handle on the end of `segment` of the window's figure 0 and swings it along its
/// pointer path, one mouse move per iteration, then runs `afterMove` (if any) within the timing.
void MoveAndRedraw(benchmark::State& state, THeadlessProgram& program, std::uint8_t segment,
                   const std::function<void(benchmark::State&)>& afterMove = {});

/// A figure of a synthetic type with its root in the middle of the surface.
inline TFigure CentredFigure(std::uint8_t typeIndex) {
  TFigure f;
  f.SetType(typeIndex);
  f.MoveBy(RealPoint(SurfaceSize / 2, SurfaceSize / 2));
  return f;
}

/// Pointer positions 60 pixels from `centre`, at whole pixels as the mouse gives them, swinging
/// a quarter turn either side of `direction` and back in 64 steps: a limb waved to and fro. A
/// drag that kept going round would let the angles below the dragged segment grow without bound
/// (only the dragged one is wrapped), and the sine of a large angle costs more to reduce, so the
/// figure would slowly get dearer to drag for no reason a user would meet.
inline std::array<TRealPoint, 64> PointerSwing(TRealPoint centre, double direction) {
  constexpr double pi = 3.14159265358979323846;
  std::array<TRealPoint, 64> path;
  for (std::size_t k = 0; k < path.size(); ++k) {
    const double a = direction + pi / 2 * std::sin(2 * pi * static_cast<double>(k) / 64.0);
    path[k] = RealPoint(static_cast<float>(std::lrint(centre.X + 60 * std::cos(a))),
                        static_cast<float>(std::lrint(centre.Y + 60 * std::sin(a))));
  }
  return path;
}

/// The pointer swing about the start vertex of `segment`, centred on its direction.
inline std::array<TRealPoint, 64> PointerSwing(const TFigure& f, std::uint8_t segment) {
  return PointerSwing(f.Points[FigureTypes[f.TypeIndex].Segments[segment].StartVertex],
                      f.Angles[segment]);
}

/// Makes the window's scene `n` manikins: the start-up one first, whose torso the benchmarks drag,
/// and n - 1 more spread over the surface, each overlapping others; the chain goes. The caller
/// redraws.
inline void Crowd(TForm1& form, std::size_t n) {
  TScene& figures = form.Figures;
  figures.resize(1);
  for (std::size_t k = 1; k < n; ++k) {
    const auto x = static_cast<std::int32_t>(30 + k * 37 % 281);
    const auto y = static_cast<std::int32_t>(140 + k * 53 % 181);
    figures.push_back(NewFigure(ManikinType, 1.4f, Point(x, y)));
  }
}

/// Whether the raster canvas draws antialiased unless told otherwise, as the program ships it.
bool ShippedAntialiasing();

/// A main window for the readout of a drag with no program running, made the main form for as
/// long as it lives.
class CaptionSink : public TCustomForm {
 public:
  CaptionSink() { SetMainForm(this); }
  ~CaptionSink() override { SetMainForm(nullptr); }
};

}  // namespace bench
