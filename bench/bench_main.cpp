// Runs every benchmark and prints one table of ratios against baselines measured in the same run:
// the machines this runs on are shared, so absolute times wander while ratios hold still.
//
//   stickpose_bench [--stickpose_table=FILE] [Google Benchmark flags]
//
// Unless told otherwise each benchmark runs seven times, interleaved at random with the others;
// the table gives the least and the median CPU time per iteration, and judges targets on the
// medians. Google Benchmark's own report goes to stderr.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BenchScenes.h"

namespace {

// CPU nanoseconds per iteration of every repetition of every benchmark, by name
// ("scale/chain/drag/16"), and the least and the median of them.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      samples_[name].push_back(run.cpu_accumulated_time / static_cast<double>(run.iterations) *
                               1e9);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  struct Stat {
    double least;
    double median;
  };

  std::optional<Stat> Nanoseconds(const std::string& name) const {
    const auto it = samples_.find(name);
    if (it == samples_.end() || it->second.empty()) return std::nullopt;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return Stat{v.front(), n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2};
  }

 private:
  std::map<std::string, std::vector<double>> samples_;
};

using Stat = CollectingReporter::Stat;

std::string Duration(double ns) {
  char text[32];
  if (ns < 1e3) {
    std::snprintf(text, sizeof text, "%.0f ns", ns);
  } else if (ns < 1e6) {
    std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
  }
  return text;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Durations(const Stat& s) { return Duration(s.least) + " / " + Duration(s.median); }

// A bound on a ratio: at most (the measured costs at most that many times the baseline) or at
// least (the baseline costs at least that many times the measured).
struct Target {
  double bound;
  bool atLeast = false;
  std::string Text() const { return (atLeast ? ">= " : "<= ") + Fixed(bound, 2) + "x"; }
  bool Met(double r) const { return atLeast ? r >= bound : r <= bound; }
  // The same direction of ratio with no bound to meet: shown, not judged.
  Target Untargeted() const { return Target{0, atLeast, false}; }
  bool judged = true;
};

class Table {
 public:
  explicit Table(const CollectingReporter& results) : results_(results) {}

  // A heading and a line of text before the rows that follow.
  void Section(const std::string& title, const std::string& text) {
    out_ << (out_.tellp() > 0 ? "\n" : "") << "### " << title << "\n\n" << text << "\n\n";
    header_ = false;
  }

  // `what` against `baseline`: the ratio of their least times and of their medians, `baseline`
  // over `what` for an at-least target. The target is judged on the medians.
  void Ratio(const std::string& item, const std::string& what, const std::string& measured,
             const std::string& baseline_what, const std::string& baseline,
             std::optional<Target> target) {
    const auto m = results_.Nanoseconds(measured);
    const auto b = results_.Nanoseconds(baseline);
    const std::string target_text = target && target->judged ? target->Text() : "";
    if (!m || !b) {
      Row(item, what, m ? Durations(*m) : "not run", baseline_what, b ? Durations(*b) : "not run",
          "", target_text, "");
      return;
    }
    const bool inverse = target && target->atLeast;
    const double least = inverse ? b->least / m->least : m->least / b->least;
    const double median = inverse ? b->median / m->median : m->median / b->median;
    Row(item, what, Durations(*m), baseline_what, Durations(*b),
        Fixed(least, 2) + "x / " + Fixed(median, 2) + "x" + (inverse ? " less" : ""), target_text,
        target && target->judged ? (target->Met(median) ? "yes" : "no") : "");
  }

  // The cost per segment of a synthetic drag at each size, then how far the largest strays from a
  // straight line through the smallest.
  void Scaling(const std::string& item, const std::string& shape, const std::string& mode) {
    const std::string base = "scale/" + shape + "/" + mode + "/";
    const std::string what = shape + (mode == "drag" ? ", DragHandle" : ", DragHandle + redraw");
    for (int n : {16, 64, 255}) {
      const auto t = results_.Nanoseconds(base + std::to_string(n));
      Row(item, what + ", " + std::to_string(n) + " segments", t ? Durations(*t) : "not run", "",
          "", t ? Duration(t->median / n) + " per segment (median)" : "", "", "");
    }
    const auto t16 = results_.Nanoseconds(base + "16");
    const auto t255 = results_.Nanoseconds(base + "255");
    if (t16 && t255) {
      const Stat straight{t16->least * 255.0 / 16.0, t16->median * 255.0 / 16.0};
      const Target bound{1.3};
      Row(item, what + ", 255 against 255/16 x the 16-segment cost", Durations(*t255),
          "255/16 x 16 segments", Durations(straight),
          Fixed(t255->least / straight.least, 2) + "x / " +
              Fixed(t255->median / straight.median, 2) + "x",
          bound.Text(), bound.Met(t255->median / straight.median) ? "yes" : "no");
    }
    if (mode == "redraw" && t255) {
      const Target bound{1.0};
      Row(item, what + ", 255 segments, within a 120 Hz frame", Durations(*t255), "8 ms frame",
          "8.00 ms", Fixed(t255->least / 8e6, 2) + "x / " + Fixed(t255->median / 8e6, 2) + "x",
          bound.Text(), bound.Met(t255->median / 8e6) ? "yes" : "no");
    }
  }

  // The full move in scenes of 1, 10 and 100 manikins, the cost per figure of each, and the
  // largest against a frame at 240 Hz.
  void Crowds(const std::string& item) {
    for (int n : {1, 10, 100}) {
      const auto t = results_.Nanoseconds("scene/move/" + std::to_string(n));
      Row(item, "full move, " + std::to_string(n) + (n == 1 ? " manikin" : " manikins"),
          t ? Durations(*t) : "not run", "", "",
          t ? Duration(t->median / n) + " per figure (median)" : "", "", "");
    }
    if (const auto t = results_.Nanoseconds("scene/move/100")) {
      const Target bound{1.0};
      const double frame = 1e9 / 240;
      Row(item, "full move, 100 manikins, within a 240 Hz frame", Durations(*t), "a 240 Hz frame",
          Duration(frame), Fixed(t->least / frame, 2) + "x / " + Fixed(t->median / frame, 2) + "x",
          bound.Text(), bound.Met(t->median / frame) ? "yes" : "no");
    }
  }

  // `measured` against a time it must stay within, in seconds.
  void Within(const std::string& item, const std::string& what, const std::string& measured,
              double seconds) {
    const auto t = results_.Nanoseconds(measured);
    const double bound = seconds * 1e9;
    const Target target{1.0};
    if (!t) {
      Row(item, what, "not run", "", "", "", target.Text(), "");
      return;
    }
    Row(item, what, Durations(*t), Fixed(seconds, 0) + " s", Duration(bound),
        Fixed(t->least / bound, 2) + "x / " + Fixed(t->median / bound, 2) + "x", target.Text(),
        target.Met(t->median / bound) ? "yes" : "no");
  }

  // 100 in-betweens of two keys of 100 manikins with pinned feet, within 50 ms, and the cost per
  // figure against one manikin's.
  void Inbetweens(const std::string& item) {
    const auto one = results_.Nanoseconds("inbetween/100_frames/1");
    const auto t = results_.Nanoseconds("inbetween/100_frames/100");
    if (!t) return;
    const Target bound{1.0};
    const double limit = 50e6;
    Row(item, "100 in-betweens of 100 manikins, both feet pinned, within 50 ms", Durations(*t),
        "50 ms", Duration(limit), Fixed(t->least / limit, 2) + "x / " + Fixed(t->median / limit, 2) + "x",
        bound.Text(), bound.Met(t->median / limit) ? "yes" : "no");
    if (one) {
      Row(item, "the same, per figure (against 1 manikin)", Duration(t->median / 100), "1 manikin",
          Duration(one->median), Fixed(t->median / 100 / one->median, 2) + "x", "", "");
    }
  }

  std::string Markdown() const { return out_.str(); }

 private:
  void Row(const std::string& item, const std::string& what, const std::string& time,
           const std::string& baseline_what, const std::string& baseline_time,
           const std::string& ratio, const std::string& target, const std::string& met) {
    if (!header_) {
      out_ << "| Item | Measured | Time, least / median | Baseline | Baseline time, least / median "
              "| Ratio, least / median | Target | Met |\n"
           << "|---|---|---:|---|---:|---:|---:|---|\n";
      header_ = true;
    }
    out_ << "| " << item << " | " << what << " | " << time << " | " << baseline_what << " | "
         << baseline_time << " | " << ratio << " | " << target << " | " << met << " |\n";
  }

  const CollectingReporter& results_;
  std::ostringstream out_;
  bool header_ = false;
};

std::string BuildTable(const CollectingReporter& r) {
  const bool aa = bench::ShippedAntialiasing();
  const std::string aa_move = aa ? "full move, antialiased (shipped)" : "full move, antialiased";
  const std::string plain_move = aa ? "full move, aliased" : "full move, aliased (shipped)";
  const std::string shipped_move = aa ? "move/aa" : "move/noaa";
  const std::string shipped_what = aa ? aa_move : plain_move;
  Table t(r);
  t.Section("Dense screens (raster canvas, offscreen, hot caches)",
            "The full move (a drag of the manikin's torso and the full redraw) with the bitmap at "
            "device pixel ratios 1.5, 2 and 3, against the same move at ratio 1 (it has 2.25, 4 "
            "and 9 times the pixels) and against the same scene drawn with plain stock QPainter "
            "calls at the same ratio.");
  const char* const ratios[] = {"1.5", "2", "3"};
  for (const char* x : ratios) {
    const std::string name = std::string("dense/move/x") + x;
    t.Ratio("13.1", std::string("full move at ratio ") + x, name, "the same at ratio 1",
            shipped_move,
            std::string(x) == "2" ? std::optional<Target>(Target{4.5}) : std::nullopt);
  }
  t.Ratio("13.1", "full move at ratio 1", shipped_move, "plain QPainter scene at ratio 1",
          "dense/stock/x1", Target{2.5, true}.Untargeted());
  for (const char* x : ratios) {
    const Target less{2.5, true};
    t.Ratio("13.1", std::string("full move at ratio ") + x, std::string("dense/move/x") + x,
            std::string("plain QPainter scene at ratio ") + x, std::string("dense/stock/x") + x,
            std::string(x) == "2" ? less : less.Untargeted());
  }

  t.Section("Hot loop (raster canvas, offscreen)",
            "The move path with every cache hot, each frame finished for the screen as the "
            "window's repaint does, unless the row says otherwise; the baselines clear the same "
            "340 x 340 bitmap.");
  t.Ratio("1a", "manikin torso, turn", "drag/torso/turn", "forearm, turn", "drag/forearm/turn",
          std::nullopt);
  t.Ratio("1a", "manikin torso, bend", "drag/torso/bend", "forearm, bend", "drag/forearm/bend",
          std::nullopt);
  const std::string fill = "QImage::fill";
  const std::string fillrect = "FillRect (antialiased painter)";
  t.Ratio("13.2", aa_move, "move/aa", fill, "baseline/qimage_fill", std::nullopt);
  t.Ratio("13.2", plain_move, "move/noaa", fill, "baseline/qimage_fill", std::nullopt);
  t.Ratio("1b", aa_move, "move/aa", fillrect, "baseline/fillrect", Target{15});
  t.Ratio("1b", plain_move, "move/noaa", fillrect, "baseline/fillrect", Target{6});
  t.Ratio("13.2", fillrect, "baseline/fillrect", fill, "baseline/qimage_fill", std::nullopt);
  t.Ratio("13.2", "memset of the bitmap's bytes", "baseline/memset", fill, "baseline/qimage_fill",
          std::nullopt);
  t.Ratio("13.2", shipped_what + ", cold caches (32 MiB written between moves)", "move/aa/cold",
          "hot caches", shipped_move, std::nullopt);
  t.Ratio("13.3", shipped_what + ", every frame painted whole", "whole/move/x1",
          "only what changed repainted (shipped)", shipped_move, std::nullopt);
  t.Ratio("13.3", "full move at ratio 2, every frame painted whole", "whole/move/x2",
          "only what changed repainted", "dense/move/x2", std::nullopt);
  t.Ratio("1c", "full move through the widget (offscreen platform)", "widget/move", shipped_what,
          shipped_move, Target{1.5});
  for (const char* shape : {"chain", "tree"}) {
    t.Scaling("1d", shape, "drag");
    t.Scaling("1d", shape, "redraw");
  }
  // A scene's figures overlap one another; the one dragged (its torso, as above) is drawn first,
  // under all the others.
  t.Crowds("20");
  t.Inbetweens("30");
  // Each pinned limb is put back on its pin by every move that carries its start away: judged on
  // the window's whole answer to a move, shown also without the repaint.
  t.Ratio("22", "the manikin's root swung, both feet pinned (full move, repainted)",
          "pins/window/root/two_feet", "no pins", "pins/window/root/none", Target{2});
  t.Ratio("22", "the manikin's torso turned, both hands pinned (full move, repainted)",
          "pins/window/torso/two_hands", "no pins", "pins/window/torso/none", Target{2});
  t.Ratio("22", "the root swung, both feet pinned, before the repaint",
          "pins/unpainted/root/two_feet", "no pins", "pins/unpainted/root/none", std::nullopt);
  t.Ratio("22", "the torso turned, both hands pinned, before the repaint",
          "pins/unpainted/torso/two_hands", "no pins", "pins/unpainted/torso/none", std::nullopt);
  // Frames: the current one is the window's scene, the others wait aside; the onion skin's
  // ghosts are replayed from kept calls.
  t.Ratio("29", "the torso turned in frame 500 of 1,000 frames of 10 manikins, strip shown",
          "frames/move/1000", "one frame of 10 manikins", "frames/move/1", Target{1.1});
  t.Ratio("29", "the torso turned, the onion skin on (the frames before and after)",
          "frames/onion/1", "the onion skin off", "frames/onion/0", Target{1.5});
  t.Within("29", "reading the largest file allowed: 10,000 frames of two figures",
           "frames/read_largest", 1.0);
  return t.Markdown();
}

}  // namespace

int main(int argc, char** argv) {
  // The windows these benchmarks start keep their recovery copies in a state folder of the run's
  // own: one the user's own state folder holds would stop the first window on its question.
  char state[] = "/tmp/stickpose-bench-state-XXXXXX";
  if (mkdtemp(state) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  setenv("XDG_STATE_HOME", state, 1);
  struct RemoveState {
    const char* path;
    ~RemoveState() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removeState{state};
  std::string table_path;
  bool repetitions_given = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--stickpose_table=", 0) == 0) {
      table_path = a.substr(sizeof("--stickpose_table=") - 1);
      continue;
    }
    if (a.rfind("--benchmark_repetitions", 0) == 0) repetitions_given = true;
    args.push_back(argv[i]);
  }
  std::string repetitions = "--benchmark_repetitions=7";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  if (!repetitions_given) {
    args.push_back(repetitions.data());
    args.push_back(interleave.data());
  }
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);

  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  CollectingReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const std::string table = BuildTable(reporter);
  std::cout << table;
  if (!table_path.empty()) {
    std::ofstream file(table_path);
    file << table;
    if (!file) {
      std::cerr << "cannot write " << table_path << "\n";
      return 1;
    }
  }
  return 0;
}
