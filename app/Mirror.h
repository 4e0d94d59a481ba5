// Mirror: a figure turned the other way, left for right, about the vertical line through its root.
#pragma once

#include "Forms.h"
#include "Scene.h"

class TSceneWindow;
class TWindowHistory;

/// The M key of the window: flips the figure under the pointer as one step of the history.
class TMirror {
 public:
  /// Both must outlive this.
  TMirror(TSceneWindow& form, TWindowHistory& history);
  TMirror(const TMirror&) = delete;
  TMirror& operator=(const TMirror&) = delete;

  /// M: flips the figure under `at` (FigureUnder) as one step of the history, or warns that it
  /// cannot; nothing over no figure.
  void Flip(TPoint at);

 private:
  TSceneWindow& form_;
  TWindowHistory& history_;
};
