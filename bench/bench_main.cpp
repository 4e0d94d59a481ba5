// Runs every benchmark and prints one table of ratios against baselines measured in the same run:
// the machines this runs on are shared, so absolute times wander while ratios hold still.
//
//   stickpose_bench [--stickpose_table=FILE] [Google Benchmark flags]
//
// Unless told otherwise each benchmark runs seven times, interleaved at random with the others,
// and the least CPU time per iteration is used: on a shared machine other work only ever adds
// time. Google Benchmark's own report goes to stderr.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Scene.h"

namespace {

// Least CPU nanoseconds per iteration of every benchmark over its repetitions, by name
// ("scale/chain/drag/16").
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

  std::optional<double> Nanoseconds(const std::string& name) const {
    const auto it = samples_.find(name);
    if (it == samples_.end() || it->second.empty()) return std::nullopt;
    return *std::min_element(it->second.begin(), it->second.end());
  }

 private:
  std::map<std::string, std::vector<double>> samples_;
};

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

class Table {
 public:
  explicit Table(const CollectingReporter& results) : results_(results) {}

  // `what` costs `ratio` times `baseline`; the target, if any, is an upper bound on the ratio.
  void Ratio(const std::string& item, const std::string& what, const std::string& measured,
             const std::string& baseline_what, const std::string& baseline,
             std::optional<double> target) {
    const auto m = results_.Nanoseconds(measured);
    const auto b = results_.Nanoseconds(baseline);
    if (!m || !b) {
      Row(item, what, m ? Duration(*m) : "not run", baseline_what, b ? Duration(*b) : "not run",
          "", target ? "<= " + Fixed(*target, 1) + "x" : "", "");
      return;
    }
    const double r = *m / *b;
    Row(item, what, Duration(*m), baseline_what, Duration(*b), Fixed(r, 2) + "x",
        target ? "<= " + Fixed(*target, 1) + "x" : "", target ? (r <= *target ? "yes" : "no") : "");
  }

  // The cost per segment of a synthetic drag at each size, then how far the largest strays from a
  // straight line through the smallest.
  void Scaling(const std::string& item, const std::string& shape, const std::string& mode) {
    const std::string base = "scale/" + shape + "/" + mode + "/";
    const std::string what = shape + (mode == "drag" ? ", DragHandle" : ", DragHandle + redraw");
    for (int n : {16, 64, 255}) {
      const auto t = results_.Nanoseconds(base + std::to_string(n));
      Row(item, what + ", " + std::to_string(n) + " segments", t ? Duration(*t) : "not run", "", "",
          t ? Duration(*t / n) + " per segment" : "", "", "");
    }
    const auto t16 = results_.Nanoseconds(base + "16");
    const auto t255 = results_.Nanoseconds(base + "255");
    if (t16 && t255) {
      const double straight = *t16 * 255.0 / 16.0;
      const double r = *t255 / straight;
      Row(item, what + ", 255 against 255/16 x the 16-segment cost", Duration(*t255),
          "255/16 x 16 segments", Duration(straight), Fixed(r, 2) + "x", "<= 1.3x",
          r <= 1.3 ? "yes" : "no");
    }
    if (mode == "redraw" && t255) {
      Row(item, what + ", 255 segments, within a 120 Hz frame", Duration(*t255), "8 ms frame",
          "8.00 ms", Fixed(*t255 / 8e6, 2) + "x", "<= 1.0x", *t255 <= 8e6 ? "yes" : "no");
    }
  }

  std::string Markdown() const { return out_.str(); }

 private:
  void Row(const std::string& item, const std::string& what, const std::string& time,
           const std::string& baseline_what, const std::string& baseline_time,
           const std::string& ratio, const std::string& target, const std::string& met) {
    if (!header_) {
      out_ << "| Item | Measured | Time | Baseline | Baseline time | Ratio | Target | Met |\n"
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
  Table t(r);
  t.Ratio("1a", "manikin torso, turn", "drag/torso/turn", "forearm, turn", "drag/forearm/turn", 2);
  t.Ratio("1a", "manikin torso, bend", "drag/torso/bend", "forearm, bend", "drag/forearm/bend", 2);
  t.Ratio("1b", aa_move, "move/aa", "FillRect", "baseline/fillrect", 15);
  t.Ratio("1b", plain_move, "move/noaa", "FillRect", "baseline/fillrect", 6);
  t.Ratio("1b", aa_move, "move/aa", "memset", "baseline/memset", std::nullopt);
  t.Ratio("1b", plain_move, "move/noaa", "memset", "baseline/memset", std::nullopt);
  t.Ratio("1b", "FillRect", "baseline/fillrect", "memset", "baseline/memset", std::nullopt);
  t.Ratio("1c", "full move through the widget", "widget/move", aa ? aa_move : plain_move,
          aa ? "move/aa" : "move/noaa", 1.5);
  for (const char* shape : {"chain", "tree"}) {
    t.Scaling("1d", shape, "drag");
    t.Scaling("1d", shape, "redraw");
  }
  return t.Markdown();
}

}  // namespace

int main(int argc, char** argv) {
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
