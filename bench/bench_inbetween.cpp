// In-betweens: 100 frames made between two keys of 100 manikins, each with both feet pinned where
// it stands and its root lower in the second key (a crouch), so that every in-between places both
// legs on their pins by the limb solution.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BuiltinTypes.h"
#include "Inbetween.h"
#include "Limb.h"
#include "Scene.h"

namespace {

constexpr std::uint8_t kLeftFoot = 9, kRightFoot = 10;

void Inbetweens(benchmark::State& state) {
  BuildFigureTypes();
  const int figures = static_cast<int>(state.range(0));
  TScene first, second;
  for (int k = 0; k < figures; ++k) {
    TSceneFigure f = NewFigure(ManikinType, 1.4f, Point(40 + (k * 37) % 260, 120 + (k * 53) % 80));
    f.Angles[kLeftFoot] += 0.3;
    f.Angles[kRightFoot] -= 0.3;
    f.Angles[3] += 0.01 * k;
    f.PlaceAt(f.Points[0]);
    TogglePin(f, kLeftFoot);
    TogglePin(f, kRightFoot);
    TSceneFigure g = f;
    MoveFigure(g, {3, 30});
    for (TPin& p : g.Pins) p.At = p.Segment == kLeftFoot ? f.Pins[0].At : f.Pins[1].At;
    g.Angles[3] -= 0.8;
    g.Angles[5] += 0.5;
    g.PlaceAt(g.Points[0]);
    for (const TPin& p : g.Pins) PlaceLimb(g, LimbOf(g, p.Segment), p.At);
    first.push_back(f);
    second.push_back(g);
  }
  const auto partner = [&](const TSceneFigure& f) -> const TSceneFigure* {
    return &second[static_cast<std::size_t>(&f - first.data())];
  };
  for (auto _ : state) {
    std::vector<TScene> frames;
    frames.reserve(100);
    for (int k = 1; k <= 100; ++k) {
      frames.push_back(InbetweenScene(first, InbetweenFraction(k, 100, TTiming::kEase), partner));
    }
    benchmark::DoNotOptimize(frames);
  }
  state.counters["figures"] = figures;
}

}  // namespace

BENCHMARK(Inbetweens)->Name("inbetween/100_frames")->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
