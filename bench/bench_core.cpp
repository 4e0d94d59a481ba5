// The core alone: one DragHandle per iteration, on the manikin and on the synthetic types.
#include <benchmark/benchmark.h>

#include "Keyboard.h"
#include "BenchScenes.h"

namespace {

// Drags `segment` of figure `f` along its pointer swing, one step per iteration; with Caps Lock
// held down when `bend`.
void DragRound(benchmark::State& state, TFigure& f, std::uint8_t segment, bool bend) {
  const auto path = bench::PointerSwing(f, segment);
  SetKeyDown(VK_CAPITAL, bend);
  std::size_t k = 0;
  for (auto _ : state) {
    f.DragHandle(segment, path[k], false);
    k = (k + 1) % path.size();
    benchmark::ClobberMemory();
  }
  SetKeyDown(VK_CAPITAL, false);
}

// The window's manikin; its caption takes the readout.
void ManikinDrag(benchmark::State& state, std::uint8_t segment, bool bend) {
  THeadlessProgram program;
  DragRound(state, program.Form().Figures[0], segment, bend);
}

void SyntheticDrag(benchmark::State& state, SyntheticShape shape) {
  bench::CaptionSink caption;
  bench::BuildTypes();
  const int segments = static_cast<int>(state.range(0));
  TFigure f = bench::CentredFigure(bench::SyntheticIndex(shape, segments));
  DragRound(state, f, 0, false);
  state.counters["segments"] = segments;
}

}  // namespace

BENCHMARK_CAPTURE(ManikinDrag, forearm_turn, bench::RightForearm, false)->Name("drag/forearm/turn");
BENCHMARK_CAPTURE(ManikinDrag, forearm_bend, bench::RightForearm, true)->Name("drag/forearm/bend");
BENCHMARK_CAPTURE(ManikinDrag, torso_turn, bench::Torso, false)->Name("drag/torso/turn");
BENCHMARK_CAPTURE(ManikinDrag, torso_bend, bench::Torso, true)->Name("drag/torso/bend");
BENCHMARK_CAPTURE(SyntheticDrag, chain, SyntheticShape::Chain)
    ->Name("scale/chain/drag")
    ->Arg(16)
    ->Arg(64)
    ->Arg(255);
BENCHMARK_CAPTURE(SyntheticDrag, tree, SyntheticShape::Tree)
    ->Name("scale/tree/drag")
    ->Arg(16)
    ->Arg(64)
    ->Arg(255);
