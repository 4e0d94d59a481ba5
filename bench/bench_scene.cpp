// Scenes of many figures: the full move (a drag of one manikin's torso and the redraw of the
// whole scene) with 1, 10 and 100 manikins on the surface, overlapping one another.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchScenes.h"

namespace {

void CrowdMove(benchmark::State& state) {
  const std::unique_ptr<THeadlessProgram> program =
      bench::StartProgram(bench::ShippedAntialiasing());
  bench::Crowd(program->Form(), static_cast<std::size_t>(state.range(0)));
  program->Form().Redraw();
  bench::MoveAndRedraw(state, *program, bench::Torso);
  state.counters["figures"] = static_cast<double>(state.range(0));
}

}  // namespace

BENCHMARK(CrowdMove)->Name("scene/move")->Arg(1)->Arg(10)->Arg(100);
