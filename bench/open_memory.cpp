// The memory that opening files costs: the window started headless opens two scene files of 100
// manikins each by turns, 3,000 times, each open a step of the history that keeps both scenes
// and the text of the file it took the scene to. Prints the resident memory and the history's own
// count of its bytes as the opens go on; both level off once the history is at its bound.
//
//   stickpose_open_memory [OPENS]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchScenes.h"
#include "History.h"
#include "PoseText.h"
#include "RecordingCanvas.h"
#include "Scene.h"

namespace {

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int opens = argc > 1 ? std::atoi(argv[1]) : 3000;
  THeadlessProgram program;
  bench::Crowd(program.Form(), 100);
  const std::string a = PoseText(program.Form().Figures);
  for (TSceneFigure& f : program.Form().Figures) MoveFigure(f, TRealPoint{3, 2});
  const std::string b = PoseText(program.Form().Figures);
  program.Files().Put("/a.stickpose", a);
  program.Files().Put("/b.stickpose", b);
  // The crowd is unsaved work: the first open asks, and it is let go.
  program.Files().SaveChangesAnswers.push_back(TSaveChangesAnswer::kDiscard);
  const TSceneHistory& history = program.Form().Editing->History().History();
  std::printf("two files of 100 manikins, %zu and %zu bytes of pose text\n", a.size(), b.size());
  std::printf("%6s %10s %14s %6s\n", "opens", "RSS (MB)", "history (MB)", "steps");
  for (int k = 1; k <= opens; ++k) {
    program.Files().OpenAnswers.push_back({k % 2 == 1 ? "/a.stickpose" : "/b.stickpose", 0});
    program.Window().KeyPress('O', ssCtrl);
    // The recording canvas keeps every call drawn; the window's own canvas keeps none.
    static_cast<TRecordingCanvas&>(*program.Image().Canvas()).Calls.clear();
    if (k % 500 == 0 || k == opens) {
      std::printf("%6d %10.1f %14.1f %6zu\n", k, ResidentKb() / 1024.0,
                  static_cast<double>(history.MemoryBytes()) / (1 << 20), history.UndoCount());
    }
  }
  return history.UndoCount() > 0 ? 0 : 1;
}
