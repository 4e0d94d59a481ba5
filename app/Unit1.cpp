#include "Unit1.h"

#include <functional>

#include "BuiltinTypes.h"
#include "PoseText.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() {
  SetClientSize(340, 340);
  SetCaption("Form1");
  Position = poScreenCenter;

  Image1 = new TImage(this);
  Image1->SetBounds(0, 0, 340, 340);

  // Every event's road, in one place: the mouse and the wheel on Image1 and the keys go to the
  // editing layer, which calls Image1MouseDown, Image1MouseMove and Image1MouseUp for all it
  // leaves to posing.
  Editing = std::make_unique<TEditing>(*this);
  Image1->OnMouseDown = std::bind_front(&TEditing::MouseDown, Editing.get());
  Image1->OnMouseMove = std::bind_front(&TEditing::MouseMove, Editing.get());
  Image1->OnMouseUp = std::bind_front(&TEditing::MouseUp, Editing.get());
  Image1->OnMouseWheel = std::bind_front(&TEditing::MouseWheel, Editing.get());
  OnPosed = std::bind_front(&TEditing::Posed, Editing.get());
  Image1->OnCursorAt = std::bind_front(&TForm1::Image1CursorAt, this);
  // A bitmap rebuilt for a denser or coarser screen holds its old picture scaled; drawn again it
  // is as sharp as the screen allows.
  Image1->OnResolutionChange = [this](TObject*) { Redraw(); };
  OnKeyDown = std::bind_front(&TEditing::KeyDown, Editing.get());
  // Closing and drops, which a scene kept in a file answers (drops through the editing layer,
  // which keeps them from the middle of a paste).
  OnCloseQuery = std::bind_front(&TSceneFile::CloseQuery, &Editing->SceneFile());
  OnDragDrop = std::bind_front(&TEditing::DragDrop, Editing.get());
  DropTextLimit = kMaxPoseTextBytes;

  OnCreate = [this](TObject* sender) {
    FormCreate(sender);
    Editing->Started();
  };
}

TForm1::~TForm1() {
  // Image1 outlives this part of the form by a moment; no event may reach a handler that is gone.
  Image1->OnMouseDown = nullptr;
  Image1->OnMouseMove = nullptr;
  Image1->OnMouseUp = nullptr;
  Image1->OnMouseWheel = nullptr;
  Image1->OnCursorAt = nullptr;
  Image1->OnResolutionChange = nullptr;
  OnKeyDown = nullptr;
  OnPosed = nullptr;
  OnCloseQuery = nullptr;
  OnDragDrop = nullptr;
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate(TObject*) {
  BuildFigureTypes();
  Figures.resize(2);

  Figures[0] = TSceneFigure(TFigure());
  Figures[0].SetType(ManikinType);
  Figures[0].MoveBy(
      RealPoint(static_cast<float>(Image1->Width() / 2), static_cast<float>(Image1->Height() / 2)));
  Figures[0].SetScale(1.4f);

  Figures[1] = TSceneFigure(TFigure());
  Figures[1].SetType(ChainType);
  Figures[1].MoveBy(RealPoint(10, 310));
  NumberFigures(Figures);

  Redraw();
  Grip = GripNone;
}

void TForm1::Image1MouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
  const TPoint P = Point(X, Y);
  // An empty scene has no handle to take, whatever was held.
  Grip = GripNone;
  for (std::size_t f = 0; f < Figures.size(); ++f) {
    // Segment indices of the built-in figures are far below 128, so every answer fits.
    Grip = static_cast<std::int8_t>(Figures[f].HandleAt(P));
    if (Grip == GripRoot) {
      LastX = X;
      LastY = Y;
    }
    if (Grip != GripNone) {
      // A scene holds at most kMaxFigures figures, and GripFigure holds every index of one.
      GripFigure = static_cast<std::int8_t>(f);
      if (Grip >= 0) GripWasBent = Figures[f].Bends[Grip] != 0;
      return;
    }
  }
}

void TForm1::Image1MouseMove(TObject*, TShiftState, int X, int Y) {
  if (Grip == GripNone) return;
  TFigure& F = Figures[GripFigure];
  if (Grip == GripRoot) {
    // Both positions are 32-bit, so their difference lies within +-(2^32 - 1): widened to 64 bits
    // before subtracting it cannot overflow, and a double (53-bit significand) holds it exactly.
    const std::int64_t dx = std::int64_t{X} - LastX;
    const std::int64_t dy = std::int64_t{Y} - LastY;
    F.MoveBy(TRealPoint{static_cast<double>(dx), static_cast<double>(dy)});
    LastX = X;
    LastY = Y;
  } else {
    F.DragHandle(static_cast<std::uint8_t>(Grip),
                 RealPoint(static_cast<float>(X), static_cast<float>(Y)), GripWasBent);
  }
  // What follows the pose before it is shown (the pins), so one redraw shows both.
  if (OnPosed) OnPosed();
  Redraw();
}

void TForm1::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Grip = GripNone; }

TCursor TForm1::Image1CursorAt(int X, int Y) const {
  if (Grip != GripNone) return crClosedHand;
  for (const TFigure& f : Figures) {
    if (f.HandleAt(Point(X, Y)) != GripNone) return crOpenHand;
  }
  return crArrow;
}
