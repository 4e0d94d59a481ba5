// The recovery copies of the backend with no display, in memory: this window's copy, and the copies
// tests leave as if by windows that ended unsaved.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Recovery.h"

/// The copies in memory.
class TNullRecovery : public TRecoveryStore {
 public:
  /// This window's copy, if it has one.
  std::optional<std::string> Copy;
  /// Copies left by windows no longer running, oldest first; TakeLeft takes the last.
  std::vector<TLeftCopy> Left;
  /// Copies taken by TakeLeft and not removed.
  std::vector<TLeftCopy> Taken;
  /// When set, a write fails with this reason and changes nothing.
  std::string WriteFailure;
  /// Writes tried, failed ones included.
  int Writes = 0;

  std::string Write(std::string_view bytes) override {
    ++Writes;
    if (!WriteFailure.empty()) return WriteFailure;
    Copy = std::string(bytes);
    return {};
  }
  void Remove() override { Copy.reset(); }
  std::optional<TLeftCopy> TakeLeft() override {
    if (Left.empty()) return std::nullopt;
    Taken.push_back(Left.back());
    Left.pop_back();
    return Taken.back();
  }
  void RemoveLeft(const TLeftCopy& copy) override {
    std::erase_if(Taken, [&](const TLeftCopy& c) { return c.Name == copy.Name; });
  }
};
