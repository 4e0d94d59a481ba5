// Frames: a drag in one frame of 1,000 frames of 10 manikins, the strip shown, against the same
// drag in a scene of one frame; the same drag with the onion skin on against it off; and reading
// the largest animation file allowed, 10,000 frames of the manikin and the chain, with the
// reader's peak memory and what the frames read then hold.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Animation.h"
#include "BenchScenes.h"
#include "PoseText.h"

namespace {

// 1,000 frames of the crowd, each a copy of the one before with the last manikin a pixel further
// right, the current one in the middle; or the crowd alone.
void FramesMove(benchmark::State& state) {
  const std::unique_ptr<THeadlessProgram> program =
      bench::StartProgram(bench::ShippedAntialiasing());
  TForm1& form = program->Form();
  bench::Crowd(form, 10);
  NumberFigures(form.Figures);
  const auto frames = static_cast<std::size_t>(state.range(0));
  if (frames > 1) {
    std::vector<TScene> all(frames, form.Figures);
    for (std::size_t i = 0; i < frames; ++i) MoveFigure(all[i].back(), {static_cast<double>(i % 40), 0});
    form.Animation.Assign(std::move(all), kFirstFrameRate, frames / 2);
  }
  form.Redraw();
  if (frames > 1 && !form.Editing->Strip().Shown()) state.SkipWithError("no strip");
  bench::MoveAndRedraw(state, *program, bench::Torso);
  state.counters["frames"] = static_cast<double>(frames);
}

// Three frames of the start-up scene, the chain and the manikin's arms moved in the ones before
// and after, the middle one current; the onion skin on or off.
void OnionMove(benchmark::State& state) {
  const std::unique_ptr<THeadlessProgram> program =
      bench::StartProgram(bench::ShippedAntialiasing());
  TForm1& form = program->Form();
  std::vector<TScene> all(3, form.Figures);
  MoveFigure(all[0][1], {0, -20});
  MoveFigure(all[2][1], {0, -40});
  all[0][0].TurnSubtree(5, 0.4);
  all[2][0].TurnSubtree(6, -0.4);
  form.Animation.Assign(std::move(all), kFirstFrameRate, 1);
  form.OnionSkin = state.range(0) != 0;
  form.Redraw();
  bench::MoveAndRedraw(state, *program, bench::Torso);
}

// Resident memory now and its peak since the last reset, in bytes.
std::size_t StatusBytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::stoull(line.substr(key.size())) * 1024;
  }
  return 0;
}

// The largest file allowed: 10,000 frames of the manikin posed and bent and the chain, every
// number written at full length.
std::string LargestAnimation() {
  THeadlessProgram program;
  TScene scene = program.Form().Figures;
  for (TSceneFigure& f : scene) {
    for (std::size_t i = 0; i < f.Bends.size(); ++i) {
      f.Angles[i] += 0.1234567890123 * static_cast<double>(i + 1);
      f.Bends[i] = 0.3141592653589793 / static_cast<double>(i + 2);
    }
    f.PlaceAt(RealPoint(170.123456789f, 170.987654321f));
  }
  std::vector<TScene> frames(kMaxFrames, scene);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    MoveFigure(frames[i][1], {0.000123456789 * static_cast<double>(i), 0.1});
  }
  return AnimationText(frames, 24);
}

void ReadLargest(benchmark::State& state) {
  static const std::string text = LargestAnimation();
  if (text.size() > kMaxAnimationFileBytes) state.SkipWithError("beyond the file's limit");
  std::size_t peak = 0, held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
    const std::size_t before = StatusBytes("VmRSS");
    const std::size_t heapBefore = mallinfo2().uordblks;
    state.ResumeTiming();
    TPoseRead read = ReadPose(text, kMaxAnimationFileBytes);
    std::vector<TScene> frames = FramesOf(std::move(read));
    state.PauseTiming();
    if (frames.size() != kMaxFrames) state.SkipWithError("not read");
    peak = std::max(peak, StatusBytes("VmHWM") - before);
    held = mallinfo2().uordblks - heapBefore;
    frames.clear();
    frames.shrink_to_fit();
    state.ResumeTiming();
  }
  state.counters["text_MiB"] = static_cast<double>(text.size()) / (1 << 20);
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["frames_MiB"] = static_cast<double>(held) / (1 << 20);
}

}  // namespace

BENCHMARK(FramesMove)->Name("frames/move")->Arg(1)->Arg(1000);
BENCHMARK(OnionMove)->Name("frames/onion")->Arg(0)->Arg(1);
BENCHMARK(ReadLargest)->Name("frames/read_largest")->Iterations(1)->Unit(benchmark::kMillisecond);
