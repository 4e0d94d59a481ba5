// The main window: the drawing surface, the scene of figures on it and what the mouse holds.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "Editing.h"
#include "FigureUnit.h"
#include "Forms.h"
#include "Graphics.h"
#include "Scene.h"
#include "SceneWindow.h"

/// The program's window. Events: Image1's mouse and the keys go to Editing first, which hands
/// posing on to Image1MouseDown, Image1MouseMove and Image1MouseUp. The grip is a small state
/// machine: idle (Grip is GripNone), a joint held (Grip is a segment index of figure
/// GripFigure) or a root held (Grip is GripRoot). Any button presses, drags and releases alike.
/// Image1, Grip, GripFigure, Figures and the full redraw (Redraw, DrawScene) are the editing units'
/// view of it (TSceneWindow).
class TForm1 : public TSceneWindow {
 public:
  /// Pointer position at the press on a root handle, then at each move while it is held.
  std::int32_t LastX = 0;
  std::int32_t LastY = 0;
  /// The held segment was bent when the button went down; set only when a joint is taken.
  bool GripWasBent = false;
  /// Undo, copy and paste, reach: the editing on top of posing, which gets the events first.
  std::unique_ptr<TEditing> Editing;
  /// Called by Image1MouseMove between posing the held figure and the redraw: the editing layer
  /// puts pinned limbs back there.
  std::function<void()> OnPosed;

  /// Builds the window: client area 340 x 340, caption "Form1", centred on the screen when first
  /// shown, Image1 at (0, 0). FormCreate runs later, from CreateForm.
  TForm1();
  ~TForm1() override;

  /// Builds the figure types and both figures, draws them and lets go of everything.
  void FormCreate(TObject* Sender);
  /// Takes the handle under (X, Y): figure 0's first, else figure 1's, and so on; else nothing.
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  /// With something held: moves the figure by its root or drags the joint, calls OnPosed, then
  /// redraws.
  void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  /// Lets go.
  void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

  /// The pointer over the image: a closed hand while something is held, an open hand over a handle
  /// that a press would take, the arrow elsewhere.
  TCursor Image1CursorAt(int X, int Y) const;

};

static_assert(kMaxFigures - 1 <= std::numeric_limits<decltype(TForm1::GripFigure)>::max(),
              "GripFigure holds the index of any figure a scene can have");

/// The one main window, set by CreateForm; nullptr once it is gone.
extern TForm1* Form1;
