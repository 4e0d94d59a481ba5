// The pose text of a paste: whatever the clipboard holds. Reading it never crashes, never reads
// out of bounds and never takes long; what it accepts is a pose the window can take, which it
// writes back to text that reads again to the same bits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "PoseText.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The window's figures as it starts, from the program itself on the backend with no display.
  static const std::vector<TFigure> startup = [] {
    THeadlessProgram program;
    return program.Form().Figures;
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TPoseRead read = ReadPose(text, startup);
  if (!read.Error.empty()) {
    if (!read.Figures.empty() || read.Error.find('\n') != std::string_view::npos) std::abort();
    return 0;
  }

  // Taken as the paste takes it, then written and read again.
  std::vector<TFigure> figures = startup;
  if (read.Figures.size() != figures.size()) std::abort();
  for (std::size_t k = 0; k < figures.size(); ++k) {
    std::swap(figures[k].Points, read.Figures[k].Points);
    std::swap(figures[k].Angles, read.Figures[k].Angles);
    std::swap(figures[k].Bends, read.Figures[k].Bends);
  }
  const TPoseRead again = ReadPose(PoseText(figures), startup);
  if (!again.Error.empty() || again.Figures.size() != figures.size()) std::abort();
  for (std::size_t k = 0; k < figures.size(); ++k) {
    const TFigure& f = figures[k];
    const TFigurePose& g = again.Figures[k];
    if (g.Points.size() != f.Points.size() || g.Angles.size() != f.Angles.size() ||
        g.Bends.size() != f.Bends.size()) {
      std::abort();
    }
    for (std::size_t i = 0; i < f.Points.size(); ++i) {
      if (!std::isfinite(f.Points[i].X) || !SameBits(g.Points[i].X, f.Points[i].X) ||
          !SameBits(g.Points[i].Y, f.Points[i].Y)) {
        std::abort();
      }
    }
    for (std::size_t i = 0; i < f.Angles.size(); ++i) {
      if (!SameBits(g.Angles[i], f.Angles[i]) || !SameBits(g.Bends[i], f.Bends[i])) std::abort();
    }
  }
  return 0;
}
