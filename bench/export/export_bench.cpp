// The export against ffmpeg, in one run on the same frames: 10 manikins on the raster canvas at
// device pixel ratio 2 (680 x 680 pixels), their limbs swung a little from frame to frame,
// written as GIF, animated PNG and lossless WebP by the encoders, rendering included; and by
// ffmpeg from the PNG sequence of the same frames, as users would make them: the GIF in the two
// passes of the widespread recipe (palettegen, then paletteuse), `-f apng`, and
// `-c:v libwebp_anim -lossless 1`. Every run is a process of its own, so that its peak memory
// (the maximum resident set) is measured as its time is.
//
//   stickpose_export_bench [--frames=100] [--ratio=2] [--rounds=5] [--ffmpeg=PATH] [--table=FILE]
//   stickpose_export_bench --encode=gif|apng|webp|sequence --out=PATH [--frames=N] [--ratio=R]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltinTypes.h"
#include "Encode.h"
#include "FigureUnit.h"
#include "QtCanvas.h"
#include "Scene.h"
#include "Unit1.h"

// One executable plays two roles. Given --encode, it draws frames with TManikinFrames, hands them
// to one encoder and stores the bytes through a TFileSink. Otherwise main starts itself with that
// option, and ffmpeg, through Run, which blocks until each child ends. The PNG sequence has to be
// written first, because the ffmpeg commands read it. Timings gather in one TStat per format and
// tool, and the table is built from them and from the files in a temporary directory, which is
// deleted last.
extern char** environ;

namespace {

constexpr int kSurface = 340;
constexpr int kFigures = 10;
constexpr int kRate = 12;

/// The scene of the window's benchmarks with 10 manikins, posed for frame `index`: arms and legs
/// swung a little about their start-up pose, each figure in its own phase.
class TManikinFrames : public encode::TFrameSource {
 public:
  TManikinFrames(int count, double ratio) : count_(count), canvas_(kSurface, kSurface, ratio) {
    BuildFigureTypes();
  }
  int Count() const override { return count_; }
  // Taken from the finished image, so in device pixels: at ratio 2 this is 680, not kSurface. The
  // buffer given to Render has to hold Width x Height x 4 bytes.
  int Width() const override { return canvas_.Finish().width(); }
  int Height() const override { return canvas_.Finish().height(); }

  // Each figure is built anew for each frame, so swings do not add up and a picture depends on
  // `index` alone, not on the frames drawn before it.
  void Render(int index, std::span<std::uint8_t> rgba) override {
    canvas_.BeginFrame();
    canvas_.FillRect(Rect(0, 0, kSurface, kSurface));
    for (int k = 0; k < kFigures; ++k) {
      // `*` and `%` bind alike from the left, so this is 30 + (k * 37) % 281, which stays within
      // 30 to 310; y likewise stays within 140 to 320. For k = 8: x = 30 + 296 % 281 = 45 and y =
      // 140 + 424 % 181 = 202.
      const auto x = static_cast<std::int32_t>(k == 0 ? 170 : 30 + k * 37 % 281);
      const auto y = static_cast<std::int32_t>(k == 0 ? 150 : 140 + k * 53 % 181);
      TSceneFigure f = NewFigure(ManikinType, 1.4f, Point(x, y));
      // A swing repeats every 25 frames, about 2.1 seconds at kRate, and each figure runs a tenth
      // of a cycle ahead of the one before; figure 5 therefore moves opposite to figure 0.
      const double phase = 2 * 3.14159265358979323846 * (index / 25.0 + k / 10.0);
      const double swing = 0.3 * std::sin(phase);
      f.TurnSubtree(3, swing);
      f.TurnSubtree(4, -swing);
      f.TurnSubtree(5, 0.5 * swing);
      f.TurnSubtree(6, -0.5 * swing);
      f.TurnSubtree(7, 0.6 * swing);
      f.TurnSubtree(8, -0.6 * swing);
      f.TurnSubtree(1, 0.1 * swing);
      f.Draw(canvas_, 1.0f);
      f.DrawHandles(canvas_, clRed, RootColor);
    }
    // The raster canvas paints the frame when it is finished, so this has to follow the last Draw.
    const QImage& image = canvas_.Finish();
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
      // Rows are fetched one by one because an image may pad its scan lines, while the output rows
      // are packed at w * 4 bytes.
      const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
      std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y) * w * 4;
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = row[x];
        // Shifting the whole 32-bit value gives the same channels on any byte order: 0xFF102030
        // becomes 0x10, 0x20, 0x30. Alpha is set to opaque whatever the top byte holds.
        out[4 * x] = static_cast<std::uint8_t>(p >> 16);
        out[4 * x + 1] = static_cast<std::uint8_t>(p >> 8);
        out[4 * x + 2] = static_cast<std::uint8_t>(p);
        out[4 * x + 3] = 255;
      }
    }
  }

 private:
  int count_;
  // Mutable because Width and Height are const but have to finish the canvas to learn its pixel
  // size.
  mutable TBitmapCanvas canvas_;
};

// Owns the open file. A failed open leaves a null pointer instead of throwing, and then Write,
// Overwrite and Close each return false.
class TFileSink : public encode::TByteSink {
 public:
  explicit TFileSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
  ~TFileSink() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  bool Write(std::span<const std::uint8_t> bytes) override {
    return file_ != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }
  bool CanOverwrite() const override { return true; }
  // Seeks back to the end after patching, so that the next Write appends instead of running over
  // what follows the patch.
  bool Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    return file_ != nullptr && std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() &&
           std::fseek(file_, 0, SEEK_END) == 0;
  }
  // fclose flushes what is still buffered, so a full disk may show up only here and the result has
  // to be checked. The pointer is cleared even on failure, which keeps the destructor from closing
  // the stream twice.
  bool Close() {
    const bool ok = file_ != nullptr && std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  std::FILE* file_;
};

// The first match wins, and the "=" is part of the prefix: "--frames=50" matches nine characters
// and yields "50", while a bare "--frames" is passed over.
std::string Arg(int argc, char** argv, const std::string& name, const std::string& otherwise) {
  const std::string prefix = "--" + name + "=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) return argv[i] + prefix.size();
  }
  return otherwise;
}

/// The child's work: one export of the frames, written to `out`.
int Encode(const std::string& format, const std::string& out, int frames, double ratio,
           encode::TWebPEffort effort) {
  TManikinFrames source(frames, ratio);
  encode::TAnimationOptions options;
  options.FrameRate = kRate;
  encode::TError error;
  if (format == "sequence") {
    // fopen does not create directories, so this one has to exist before the first picture is
    // written.
    std::filesystem::create_directories(out);
    error = encode::EncodePngSequence(
        source, options, "walk", [&](const std::string& name, std::span<const std::uint8_t> png) {
          // Each picture gets a sink of its own. If Write fails, Close is skipped and the
          // destructor closes the file.
          TFileSink file(out + "/" + name);
          return file.Write(png) && file.Close() ? encode::TError{} : "cannot write " + name;
        });
  } else {
    TFileSink file(out);
    if (format == "gif") {
      encode::TGifReport report;
      error = encode::EncodeGif(source, options, file, &report);
      // The child shares the parent's standard output, where the table goes, so this line goes to
      // the error stream.
      std::fprintf(stderr, "largest colour error %d\n", report.LargestColourError);
    } else if (format == "apng") {
      error = encode::EncodeApng(source, options, file);
    } else if (format == "webp") {
      error = encode::EncodeWebP(source, options, file, effort);
    } else {
      error = "no format " + format;
    }
    if (error.empty() && !file.Close()) error = "cannot write " + out;
  }
  if (!error.empty()) {
    std::fprintf(stderr, "stickpose_export_bench: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

struct TRun {
  double Seconds;
  double PeakMiB;
};

/// Runs `argv` to its end; its wall time and peak resident memory.
TRun Run(const std::vector<std::string>& args) {
  // The pointers borrow from `args`, which outlives the call; the list has to end with a null.
  // posix_spawn does not search PATH, so args[0] must be a path.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    std::cerr << "cannot start " << args[0] << "\n";
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child. The total over all children would keep the highest
  // peak so far and hide a smaller later run.
  wait4(pid, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "failed:";
    for (const std::string& a : args) std::cerr << " " << a;
    std::cerr << "\n";
    std::exit(1);
  }
  // Linux gives ru_maxrss in KiB, so 204800 becomes 200 MiB.
  return {seconds, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// The runs of one tool on one format. Min and Median need at least one Add before them; PeakMiB
// keeps the highest peak of the runs.
struct TStat {
  std::vector<double> Seconds;
  double PeakMiB = 0;
  double Min() const { return *std::min_element(Seconds.begin(), Seconds.end()); }
  // Sorts a copy, leaving the runs in order. {3, 1, 2} gives 2; {1, 2, 3, 4} gives 2.5.
  double Median() const {
    std::vector<double> v = Seconds;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  void Add(const TRun& run) {
    Seconds.push_back(run.Seconds);
    PeakMiB = std::max(PeakMiB, run.PeakMiB);
  }
};

double SizeKiB(const std::string& path) {
  return static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = std::stoi(Arg(argc, argv, "frames", "100"));
  const double ratio = std::stod(Arg(argc, argv, "ratio", "2"));
  // Has to come before the parent's work, or each child would start a benchmark of its own.
  if (const std::string format = Arg(argc, argv, "encode", ""); !format.empty()) {
    encode::TWebPEffort effort;
    effort.Method = std::stoi(Arg(argc, argv, "webp-method", std::to_string(effort.Method)));
    effort.Quality = std::stoi(Arg(argc, argv, "webp-quality", std::to_string(effort.Quality)));
    return Encode(format, Arg(argc, argv, "out", ""), frames, ratio, effort);
  }
  const int rounds = std::stoi(Arg(argc, argv, "rounds", "5"));
  const std::string ffmpeg = Arg(argc, argv, "ffmpeg", "/usr/bin/ffmpeg");
  const std::string table_path = Arg(argc, argv, "table", "");
  // Resolves the running binary itself, so the children start whatever the working directory or
  // argv[0] is.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  // mkdtemp fills in the X's in place, so this has to be a writable array.
  char pattern[] = "/tmp/stickpose-export-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string frames_arg = "--frames=" + std::to_string(frames);
  const std::string ratio_arg = "--ratio=" + Arg(argc, argv, "ratio", "2");
  const std::string rate = std::to_string(kRate);
  // ffmpeg expands %04d; "walk" has to match the name Encode gives EncodePngSequence.
  const std::string input = dir + "/seq/walk-%04d.png";
  auto ours = [&](const std::string& format, const std::string& out) {
    return std::vector<std::string>{self, "--encode=" + format, "--out=" + out, frames_arg,
                                    ratio_arg};
  };
  // -framerate stands before -i because it applies to the input that follows; -y lets later rounds
  // overwrite the files of earlier ones.
  auto ff = [&](std::vector<std::string> rest) {
    std::vector<std::string> args{ffmpeg, "-v", "error", "-y", "-framerate", rate, "-i", input};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
  };

  // The sequence ffmpeg reads, as stickpose exports it.
  TStat sequence;
  sequence.Add(Run(ours("sequence", dir + "/seq")));

  std::map<std::string, TStat> ours_stats;
  std::map<std::string, TStat> ffmpeg_stats;
  const std::vector<std::string> formats{"gif", "apng", "webp"};
  // Both tools run in each round, so a slow spell of the machine tends to fall on both.
  for (int round = 0; round < rounds; ++round) {
    for (const std::string& format : formats) {
      ours_stats[format].Add(Run(ours(format, dir + "/ours." + format)));
      if (format == "gif") {
        const TRun first = Run(ff({"-vf", "palettegen", dir + "/palette.png"}));
        const TRun second = Run(ff({"-i", dir + "/palette.png", "-lavfi", "paletteuse", "-loop",
                                    "0", dir + "/ffmpeg.gif"}));
        // The passes run one after the other, so their times add up but their memory does not:
        // peaks of 200 and 150 MiB count as 200.
        ffmpeg_stats[format].Add(
            {first.Seconds + second.Seconds, std::max(first.PeakMiB, second.PeakMiB)});
      } else if (format == "apng") {
        ffmpeg_stats[format].Add(Run(ff({"-plays", "0", "-f", "apng", dir + "/ffmpeg.apng"})));
      } else {
        ffmpeg_stats[format].Add(Run(
            ff({"-c:v", "libwebp_anim", "-lossless", "1", "-loop", "0", dir + "/ffmpeg.webp"})));
      }
    }
  }

  std::ostringstream table;
  char line[512];
  std::snprintf(line, sizeof line,
                "%d frames of %d manikins at %s x the %d x %d surface, %d rounds; times in seconds "
                "(least / median), rendering included for stickpose; peak resident memory.\n\n",
                frames, kFigures, Arg(argc, argv, "ratio", "2").c_str(), kSurface, kSurface,
                rounds);
  table << line;
  table << "| Format | stickpose | ffmpeg | time, median | size stickpose | size ffmpeg | "
           "peak stickpose | peak ffmpeg | target |\n";
  table << "|---|---|---|---|---|---|---|---|---|\n";
  const std::map<std::string, std::string> names{
      {"gif", "GIF"}, {"apng", "animated PNG"}, {"webp", "WebP, lossless"}};
  for (const std::string& format : formats) {
    const TStat& a = ours_stats[format];
    const TStat& b = ffmpeg_stats[format];
    // Later rounds overwrite the files, so the sizes are those of the last round.
    const double ours_size = SizeKiB(dir + "/ours." + format);
    const double ff_size = SizeKiB(dir + "/ffmpeg." + format);
    // Below 1 means stickpose was faster: 1.2 s against 3.0 s gives 0.40, which meets the GIF
    // target of 0.5. The file must also be no larger than ffmpeg's; peak memory is shown but not
    // judged.
    const double time_ratio = a.Median() / b.Median();
    const double time_target = format == "gif" ? 0.5 : 1.0;
    const bool met = time_ratio <= time_target && ours_size <= ff_size;
    std::snprintf(line, sizeof line,
                  "| %s | %.3f / %.3f | %.3f / %.3f | %.2fx (target at most %.1fx) | %.0f KiB | "
                  "%.0f KiB | %.0f MiB | %.0f MiB | %s |\n",
                  names.at(format).c_str(), a.Min(), a.Median(), b.Min(), b.Median(), time_ratio,
                  time_target, ours_size, ff_size, a.PeakMiB, b.PeakMiB, met ? "met" : "missed");
    table << line;
  }
  std::snprintf(line, sizeof line, "\nThe PNG sequence itself: %.3f s, peak %.0f MiB.\n",
                sequence.Min(), sequence.PeakMiB);
  table << line;
  std::cout << table.str();
  if (!table_path.empty()) std::ofstream(table_path) << table.str();
  std::filesystem::remove_all(dir);
  return 0;
}
