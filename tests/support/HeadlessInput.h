// What the window tests started headless do with the keyboard and the mouse, written once: a key
// pressed and let go, and the chain dragged by its root handle.
#pragma once

#include "HeadlessProgram.h"
#include "Unit1.h"

/// Presses `key` with `shift` held and lets it go.
inline void TapKey(THeadlessProgram& program, int key, TShiftState shift = 0) {
  program.Window().KeyPress(key, shift);
  program.Window().KeyRelease(key, shift);
}

/// Drags the chain of the frame shown by its root handle, by (dx, dy); the scene changes.
inline void MoveChain(THeadlessProgram& program, int dx, int dy) {
  const TRealPoint root = program.Form().Figures[1].Points[0];
  const int x = static_cast<int>(root.X), y = static_cast<int>(root.Y);
  program.Image().Press(x, y);
  program.Image().Move(x + dx, y + dy);
  program.Image().Release(x + dx, y + dy);
}
