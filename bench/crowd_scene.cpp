// Writes the scene of the crowd benchmarks (bench::Crowd: n manikins over one another) as a scene
// file, for the window benchmark to open the program with.
//
//   stickpose_crowd_scene N FILE
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "PoseText.h"
#include "BenchScenes.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: stickpose_crowd_scene N FILE\n";
    return 2;
  }
  const unsigned long n = std::strtoul(argv[1], nullptr, 10);
  if (n < 1 || n > kMaxFigures) {
    std::cerr << "stickpose_crowd_scene: N is 1 to " << kMaxFigures << "\n";
    return 2;
  }
  THeadlessProgram program;
  bench::Crowd(program.Form(), n);
  std::ofstream file(argv[2], std::ios::binary);
  file << PoseText(program.Form().Figures);
  if (!file) {
    std::cerr << "stickpose_crowd_scene: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
