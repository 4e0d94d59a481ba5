// Ctrl+E: the window's export. A save dialog asks where and which type, a second dialog the choices
// that type takes (the size, a transparent background), and the scene's frames are written as that
// type through the same export as the command line's. The type and the choices are kept for the
// rest of the run, and nothing of them beyond it.
#pragma once

#include <cstddef>

#include "Files.h"

class TSceneWindow;
class TWindowHistory;

class TWindowExport {
 public:
  /// Both must outlive this.
  TWindowExport(TSceneWindow& form, TWindowHistory& history) : form_(form), history_(history) {}
  TWindowExport(const TWindowExport&) = delete;
  TWindowExport& operator=(const TWindowExport&) = delete;

  /// Asks and writes. The type is the name's extension's (a name without one takes the type
  /// chosen, and its extension); an extension no export writes, and the file the scene belongs to,
  /// are refused in a warning box, as is a failure, which says why and leaves nothing half written.
  void Export();

 private:
  TSceneWindow& form_;
  TWindowHistory& history_;
  std::size_t type_ = 0;    // the type chosen last, in ExportTypes
  TExportChoices choices_;  // the size and background chosen last
};
