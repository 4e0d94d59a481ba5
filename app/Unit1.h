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

/// Colour of the root handles, $00BBGGRR: red FF, green 88, blue 00, an orange.
inline constexpr TColor RootColor = 0x0088FF;

/// The program's window. Events: Image1's mouse and the keys go to Editing first, which hands
/// posing on to Image1MouseDown, Image1MouseMove and Image1MouseUp. The grip is a small state
/// machine: idle (Grip is GripNone), a joint held (Grip is a segment index of figure
/// GripFigure) or a root held (Grip is GripRoot). Any button presses, drags and releases alike.
class TForm1 : public TForm {
 public:
  /// The drawing surface, 340 x 340 pixels at the top left of the client area; owned by the form.
  TImage* Image1 = nullptr;
  /// GripNone, GripRoot or the index of the segment whose end handle is held (0 .. 127).
  std::int8_t Grip = GripNone;
  /// Index in Figures of the figure held; meaningful while Grip is not GripNone.
  std::int8_t GripFigure = 0;
  /// The scene: at start-up figure 0 is the manikin and figure 1 the chain. Presses and the hit
  /// test ask the figures in index order, and each is drawn over the ones before it.
  TScene Figures;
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

  /// Clears the whole bitmap and draws figure 0, then figure 1 and so on, each with its handles
  /// and the rings of its pins.
  void Redraw();
  /// What Redraw draws, onto any canvas of the image's size.
  void DrawScene(TCanvas& canvas) const;
};

static_assert(kMaxFigures - 1 <= std::numeric_limits<decltype(TForm1::GripFigure)>::max(),
              "GripFigure holds the index of any figure a scene can have");

/// The one main window, set by CreateForm; nullptr once it is gone.
extern TForm1* Form1;
